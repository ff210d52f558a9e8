#!/usr/bin/env bash
# Holds the line on what the compiler does not check: the formatting
# (clang-format), bug-prone and needlessly slow code (clang-tidy) and
# cppcheck's warnings, each failing on any finding. Needs a configured build
# (BUILD_DIR, default build) for the compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-format clang-tidy cppcheck python3

build="${BUILD_DIR:-build}"
sources=$(git ls-files '*.cpp' '*.h' | grep -v '^tests/layering/forbidden/')

echo "clang-format: checking $(echo "$sources" | wc -l) files"
clang-format --dry-run --Werror $sources

# The compile commands of our own sources, without the files Qt's tools generate.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
python3 - "$build/compile_commands.json" "$commands/compile_commands.json" <<'PY'
import json, sys
entries = [e for e in json.load(open(sys.argv[1])) if "/build" not in e["file"] and "_autogen" not in e["file"]]
json.dump(entries, open(sys.argv[2], "w"))
PY

echo "clang-tidy: checking the compiled sources"
python3 -c "import json,sys; [print(e['file']) for e in json.load(open(sys.argv[1]))]" \
  "$commands/compile_commands.json" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$commands" --quiet \
  2> >(grep -v " warnings\? generated\.$" >&2)

echo "cppcheck: checking the compiled sources"
cppcheck --project="$commands/compile_commands.json" --library=qt --library=googletest \
  --enable=warning,performance,portability --inline-suppr --error-exitcode=1 --quiet \
  -j"$(nproc)" --suppress='*:/usr/*'

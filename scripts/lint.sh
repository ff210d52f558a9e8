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

# The compile commands of our own sources, the files the repository holds,
# without the files Qt's tools generate into the build (wherever the clone lies).
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
git ls-files '*.cpp' >"$commands/sources"
python3 - "$build/compile_commands.json" "$commands/compile_commands.json" "$commands/sources" <<'PY'
import json, os, sys
root = os.path.realpath(os.getcwd())
ours = {os.path.join(root, line.strip()) for line in open(sys.argv[3]) if line.strip()}
def path(entry):
    return os.path.realpath(os.path.join(entry["directory"], entry["file"]))
entries = [e for e in json.load(open(sys.argv[1])) if path(e) in ours]
if not entries:
    sys.exit(f"no compile commands of the repository's sources in {sys.argv[1]}")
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

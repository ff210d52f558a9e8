#!/usr/bin/env bash
# Builds (installing what is missing) and opens Quorvane Preview on the folder
# it is run from, or on the folder or picture given: ./run.sh [PATH]
set -euo pipefail
start_folder=$PWD
repository=$(cd "$(dirname "$0")" && pwd)
cd "$repository"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorvane Preview needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session, or under Xvfb: Xvfb :99 & DISPLAY=:99 ./run.sh" >&2
  exit 1
fi
build_dir=${BUILD_DIR:-build}
[[ $build_dir = /* ]] || build_dir=$repository/$build_dir
program=$build_dir/src/app/quorvane-preview
# The build speaks only when it fails; a first build, or one after a change to
# the sources, says in one line that it is under way.
if [ ! -x "$program" ] || [ -n "$(find CMakeLists.txt cmake src packaging scripts -newer "$program" -print -quit)" ]; then
  echo "Building Quorvane Preview in $build_dir (installing what is missing first)..."
fi
log=$(mktemp)
if ! scripts/setup.sh >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "The build failed; its output is above." >&2
  exit 1
fi
rm -f "$log"
cd "$start_folder"
exec "$program" "$@"

#!/usr/bin/env bash
# Builds (installing what is missing) and opens Quorvane Preview on the folder
# it is run from, or on the folder or picture given: ./run.sh [PATH]
set -euo pipefail
start_folder=$PWD
repository=$(cd "$(dirname "$0")" && pwd)
cd "$repository"
scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorvane Preview needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session, or under Xvfb: Xvfb :99 & DISPLAY=:99 ./run.sh" >&2
  exit 1
fi
build_dir=${BUILD_DIR:-build}
[[ $build_dir = /* ]] || build_dir=$repository/$build_dir
cd "$start_folder"
exec "$build_dir/src/app/quorvane-preview" "$@"

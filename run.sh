#!/usr/bin/env bash
# Builds (installing what is missing) and opens Quorvane Preview.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorvane Preview needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session, or under Xvfb: Xvfb :99 & DISPLAY=:99 ./run.sh" >&2
  exit 1
fi
exec "${BUILD_DIR:-build}/src/app/quorvane-preview"

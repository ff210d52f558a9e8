#!/usr/bin/env bash
# screenshot.sh [OUT.png] [PROGRAM]: the README's picture of the main window.
# Starts the real program on a private virtual screen, in a folder of pictures
# this script draws, with the toolbar shown and a picture previewed, and
# writes the window (default docs/screenshots/main-window.png).
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$repository/docs/screenshots/main-window.png}")
program=$(realpath -m "${2:-$repository/build/src/app/quorvane-preview}")
for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh needs $tool (scripts/setup.sh installs it)" >&2; exit 77; }
done
[ -x "$program" ] || { echo "no program at $program: build it first (./run.sh or ./test.sh)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pictures=$work/Pictures
mkdir -p "$pictures" "$work/config/quorvane-preview" "$work/runtime"
chmod 700 "$work/runtime"
convert -size 640x427 gradient:'#ffb347-#1e3c72' -fill '#fff3b0' -draw 'circle 420,300 420,262' \
  -fill '#14213d' -draw 'polygon 0,427 0,330 160,280 330,350 470,300 640,360 640,427' "$pictures/sunset.jpg"
convert -size 480x480 radial-gradient:'#a8e063-#2c5f2d' "$pictures/meadow.png"
convert -size 300x400 gradient:'#89f7fe-#66a6ff' "$pictures/sky.gif"
convert -size 320x240 xc:'#e63946' -fill '#f1faee' -draw 'rectangle 40,40 280,200' "$pictures/poster.bmp"
convert -size 400x300 plasma:'#f4a261-#2a9d8f' -seed 3 "$pictures/sand.tif"
printf 'qp-hive 1\n\n[Software\\Quorvane Preview]\n"Toolbar" 1 "1"\n' >"$work/config/quorvane-preview/registry.hive"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

(cd "$pictures" && exec "$program" sunset.jpg) >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane Preview by Dervin - sunset\.jpg$' | head -n1) || {
  echo "the window did not show the picture within 30 s:" >&2
  cat "$work/program.log" >&2
  exit 1
}
# The preview and the lists draw once the window has mapped.
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"

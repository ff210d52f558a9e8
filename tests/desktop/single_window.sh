#!/usr/bin/env bash
# single_window.sh PROGRAM: on a private virtual screen and session bus, a
# second start of the program hands its picture to the running window and
# ends; the editor command then starts the desktop's other program for the
# type, never this one. Exits 77 (CTest's skip) when the tools are missing.
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb dbus-run-session xdotool base64; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=virtual_screen.sh
. "$(dirname "$0")/virtual_screen.sh"
start_virtual_screen "$work"

# Two one-pixel pictures, and a desktop whose default for them is this
# program, with a stand-in editor second.
mkdir -p "$work/pictures" "$work/home/.config" "$work/data/applications" "$work/runtime" "$work/bin"
chmod 700 "$work/runtime"
echo 'Qk06AAAAAAAAADYAAAAoAAAAAQAAAAEAAAABABgAAAAAAAQAAAATCwAAEwsAAAAAAAAAAAAAAAD/AA==' |
  base64 -d >"$work/pictures/a.bmp"
cp "$work/pictures/a.bmp" "$work/pictures/b.bmp"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/editor.log"\n' "$work" >"$work/bin/stand-in-editor"
chmod +x "$work/bin/stand-in-editor"
printf '[Desktop Entry]\nType=Application\nName=Quorvane Preview\nExec=%s %%f\nMimeType=image/bmp;\n' "$program" \
  >"$work/data/applications/quorvane-preview.desktop"
printf '[Desktop Entry]\nType=Application\nName=Stand-in Editor\nExec=%s %%f\nMimeType=image/bmp;\n' \
  "$work/bin/stand-in-editor" >"$work/data/applications/stand-in-editor.desktop"
printf '[Default Applications]\nimage/bmp=quorvane-preview.desktop;stand-in-editor.desktop;\n' \
  >"$work/home/.config/mimeapps.list"

export QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
# Of the system's data, only the MIME database that types the pictures.
mkdir -p "$work/system"
ln -s /usr/share/mime "$work/system/mime"
export XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/system" XDG_RUNTIME_DIR="$work/runtime"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
export QP_PROGRAM="$program" QP_WORK="$work"
export -f window

# shellcheck disable=SC2016
dbus-run-session -- bash -euo pipefail -c '
  fail() { echo "FAIL: $*"; exit 1; }
  windows() { xdotool search --onlyvisible --name "^Quorvane Preview" 2>/dev/null | wc -l; }
  cd "$QP_WORK/pictures"
  "$QP_PROGRAM" &
  first=$!
  main=$(window "Quorvane Preview by Dervin") || fail "the first window never showed"
  timeout 30 "$QP_PROGRAM" b.bmp || fail "the second start did not end at once with 0"
  window "Quorvane Preview by Dervin - b.bmp" >/dev/null || fail "the running window did not open b.bmp"
  [ "$(windows)" = 1 ] || fail "a second window showed"
  kill -0 "$first" || fail "the first start ended"
  xdotool windowfocus --sync "$main"
  xdotool key ctrl+e
  for _ in $(seq 300); do [ -s "$QP_WORK/editor.log" ] && break; sleep 0.1; done
  [ "$(cat "$QP_WORK/editor.log" 2>/dev/null)" = "$QP_WORK/pictures/b.bmp" ] || fail "Edit did not start the other program"
  [ "$(windows)" = 1 ] || fail "Edit started this program"
  kill "$first"
  wait "$first" || true
  echo "a second start opened its picture in the first window; Edit went to the other program"
' 2> >(grep -v "^dbus-daemon" >&2)

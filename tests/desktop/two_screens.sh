#!/usr/bin/env bash
# two_screens.sh PROGRAM [SHOT.png]: on a virtual desk of two screens side by
# side under a window manager (a primary one of 1280x1024 and one of 1024x768
# to its right), with the main window on the second screen the full-screen
# view covers exactly that screen and the dialogs and message boxes open
# centred on it; back on the first, the view covers the first. SHOT keeps the
# screenshot of the view on the second screen. Exits 77 (CTest's skip) when
# the tools are missing.
set -euo pipefail
program=$(realpath "$1")
shot_copy=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xdotool import convert /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }

work=$(mktemp -d)
xvfb_pid= wm_pid= program_pid=
cleanup() {
  for pid in $program_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# shellcheck source=virtual_screen.sh
. "$here/virtual_screen.sh"
start_virtual_screen "$work" 2304x1024 -noreset
/usr/bin/python3 "$here/monitors.py" 1280x1024+0+0 1024x768+1280+0
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!

mkdir -p "$work/pictures" "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
# 4:3 and larger than either screen, so that fitted it fills the second exactly.
convert -size 1280x960 xc:'#20c040' BMP3:"$work/pictures/green.bmp"  # a BMP holds no colour profile
export QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

# The window's place on the desk: X Y WIDTH HEIGHT.
place() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Polls until the window's place is $2.
placed() {
  for _ in $(seq 300); do
    [ "$(place "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Presses a key in a window (the main one unless given).
press() {
  local to=${2:-$main}
  xdotool windowactivate --sync "$to" >/dev/null 2>&1 || xdotool windowfocus --sync "$to"
  xdotool key "$1"
}
# Polls until no window of this title is visible.
gone() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# Moves the main window until its left edge is at X (the frame's offset aside).
move_main() {
  xdotool windowmove "$main" "$1" "$2"
  for _ in $(seq 300); do
    read -r x _ <<<"$(place "$main")"
    [ "$x" -ge "$1" ] && [ "$x" -lt $(($1 + 50)) ] && return 0
    sleep 0.1
  done
  fail "the main window did not move to $1,$2"
}
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }

cd "$work/pictures"
"$program" green.bmp &
program_pid=$!
main=$(window "Quorvane Preview by Dervin - green.bmp") || fail "the main window never showed the picture"

move_main 1500 200
press F11
view=$(window "Quorvane Preview - green.bmp") || fail "F11 opened no full-screen view"
placed "$view" "1280 0 1024 768" || fail "the view on the second screen is at $(place "$view"), not 1280 0 1024 768"
# The picture fills the screen once drawn; the first screen stays uncovered.
for _ in $(seq 300); do
  import -window root "$work/shot.png"
  [ "$(pixel 1280 0)$(pixel 2303 767)$(pixel 1791 383)" = 20C04020C04020C040 ] && break
  sleep 0.1
done
[ -n "$shot_copy" ] && cp "$work/shot.png" "$shot_copy"
[ "$(pixel 1280 0)$(pixel 2303 767)$(pixel 1791 383)" = 20C04020C04020C040 ] ||
  fail "the second screen does not show the picture: $(pixel 1280 0) $(pixel 2303 767) $(pixel 1791 383)"
[ "$(pixel 1279 383)" != 20C040 ] || fail "the view spills onto the first screen"
press Escape "$view"
gone "Quorvane Preview - green.bmp" || fail "Escape did not close the view"

# Dialogs and message boxes (Delete asks first): on the second screen, centred
# (1792, 384) give or take the frame the window manager adds, wherever the
# pointer is.
xdotool mousemove 200 200
for dialog in "F1 About..." "ctrl+shift+c Select the Destination Folder" "Delete Quorvane Preview"; do
  read -r key title <<<"$dialog"
  press "$key"
  shown=$(window "$title") || fail "$key opened no \"$title\""
  read -r x y width height <<<"$(place "$shown")"
  [ "$x" -ge 1280 ] && [ $((x + width)) -le 2304 ] && [ "$y" -ge 0 ] && [ $((y + height)) -le 768 ] ||
    fail "\"$title\" opened at $x,$y ${width}x$height, not on the second screen"
  centre_x=$((x + width / 2)) centre_y=$((y + height / 2))
  [ $((centre_x - 1792)) -le 48 ] && [ $((1792 - centre_x)) -le 48 ] &&
    [ $((centre_y - 384)) -le 48 ] && [ $((384 - centre_y)) -le 48 ] ||
    fail "\"$title\" opened centred on $centre_x,$centre_y, not on the second screen's centre 1792,384"
  press Escape "$shown"
  gone "$title" || fail "Escape did not close \"$title\""
done

[ -f green.bmp ] || fail "Escape in the question of Delete did not keep the file"

move_main 100 100
press F11
view=$(window "Quorvane Preview - green.bmp") || fail "F11 opened no full-screen view on the first screen"
placed "$view" "0 0 1280 1024" || fail "the view on the first screen is at $(place "$view"), not 0 0 1280 1024"
echo "the full-screen view covers the main window's screen, and its dialogs and messages open centred there"

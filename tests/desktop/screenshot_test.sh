#!/usr/bin/env bash
# screenshot_test.sh PROGRAM: the README's screenshot script still makes a
# picture of the whole main window (379 x 345 pixels, its client area on a
# screen without a window manager) that is not one flat colour.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../scripts/screenshot.sh" "$work/shot.png" "$program"
code=$?
[ $code -eq 0 ] || exit $code
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = 379x345 ] || { echo "FAIL: the screenshot is $size, not the window's 379x345"; exit 1; }
colours=$(identify -format '%k' "$work/shot.png")
[ "$colours" -gt 100 ] || { echo "FAIL: the screenshot holds only $colours colours"; exit 1; }
echo "screenshot ok: $size, $colours colours"

#!/usr/bin/env bash
# run_accessibility.sh PROGRAM: runs the accessibility walk of the real program
# on a private virtual screen with its own D-Bus session, a private home and a
# folder of pictures. Exits 77 (CTest's skip) when the tools are missing.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb dbus-run-session xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }
[ -e /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=virtual_screen.sh
. "$here/virtual_screen.sh"
start_virtual_screen "$work"

# The shell hand-off goes to xdg-open; a stand-in records what it is given.
mkdir -p "$work/bin" "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/shell.log"
EOF
chmod +x "$work/bin/xdg-open"

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export PATH="$work/bin:$PATH" QP_A11Y_WORK="$work"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- /usr/bin/python3 "$here/accessibility_test.py" "$program" 2> >(grep -v '^dbus-daemon' >&2)

#!/usr/bin/env bash
# run_wayland.sh PROGRAM: runs the Wayland walk of the real program on weston's
# headless compositor (no screen needed) with its own D-Bus session and a
# private home. Exits 77 (CTest's skip) when the tools are missing.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

for tool in weston dbus-run-session /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
[ -e /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
  { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

work=$(mktemp -d)
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
socket=quorvane-test-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
# A loaded machine may take its time; 30 s is plenty.
for _ in $(seq 300); do
  [ -S "$work/runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$work/runtime/$socket" ] || { echo "weston did not start within 30 s:"; cat "$work/weston.log"; exit 1; }

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QP_A11Y_WORK="$work"
export PYTHONPATH="$here" PYTHONDONTWRITEBYTECODE=1
unset DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- /usr/bin/python3 "$here/wayland_test.py" "$program" 2> >(grep -v '^dbus-daemon' >&2)

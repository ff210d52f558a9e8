# Sourced by the desktop tests: start_virtual_screen WORK [SIZE [XVFB-OPTION...]]
# starts Xvfb on a free display (a screen of SIZE, 1280x1024 by default),
# writing its log into WORK, and sets xvfb_pid and DISPLAY; window TITLE
# waits for a window there.
start_virtual_screen() {
  local work=$1 size=${2:-1280x1024}
  shift $(($# < 2 ? $# : 2))
  # Xvfb picks a free display and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # A loaded machine may take its time; 30 s is plenty.
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  local display
  display=$(head -n1 "$work/display")
  [ -n "$display" ] || { echo "Xvfb did not start (no display number within 30 s):"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$display"
}

# Polls up to 30 s (a loaded machine) for a visible window of this title, and
# prints its id.
window() {
  for _ in $(seq 300); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

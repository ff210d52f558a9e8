#!/usr/bin/env bash
# command_line.sh PROGRAM: --help and --version answer on standard output and
# exit 0, a wrong option prints the usage on standard error and exits 2, all
# without any window system.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run EXPECTED_CODE ARGS...: runs the program with no display at all.
run() {
  local expected=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$expected" ] || fail "$* exited $code, not $expected; stderr: $(cat "$work/err")"
}

for option in --help -h; do
  run 0 "$option"
  grep -q '^Usage: quorvane-preview \[options\] \[PATH\]$' "$work/out" || fail "$option: no usage on stdout: $(cat "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$option: the options are not listed"
  [ ! -s "$work/err" ] || fail "$option wrote to stderr: $(cat "$work/err")"
done

run 0 --version
[ "$(cat "$work/out")" = "quorvane-preview 1.0" ] || fail "--version printed '$(cat "$work/out")'"
[ ! -s "$work/err" ] || fail "--version wrote to stderr: $(cat "$work/err")"

for wrong in --frobnicate -dash.jpg "one two"; do
  # shellcheck disable=SC2086  # "one two" is two paths on purpose
  run 2 $wrong
  grep -q '^Usage: quorvane-preview' "$work/err" || fail "$wrong: no usage on stderr: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$wrong wrote to stdout: $(cat "$work/out")"
done
grep -qF "Give one folder or picture at most." "$work/err" || fail "two paths are not named as the mistake"
run 2 --frobnicate
grep -qF "Unknown option 'frobnicate'." "$work/err" || fail "the unknown option is not named: $(cat "$work/err")"

[ $failures -eq 0 ] && echo "command line ok"
exit $failures

#!/usr/bin/env bash
# manual_page.sh PAGE PROGRAM: the manual page renders without a warning from
# the formatter, carries the sections a reader looks for, and --help points to it.
set -uo pipefail
page=$1
program=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the page renders with warnings: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || fail "the page has no $section section"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help | grep -qF "man quorvane-preview" ||
  fail "--help does not point to the manual page"

[ $failures -eq 0 ] && echo "manual page ok"
exit $failures

#!/usr/bin/env bash
# require.sh TOOL... -- COMMAND ARGS...
# Runs the command, or exits 77 (CTest's skip) when one of the tools is missing.
set -euo pipefail
while [ "$1" != "--" ]; do
  if ! command -v "$1" >/dev/null; then
    echo "SKIP: $1 is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
  shift
done
shift
exec "$@"

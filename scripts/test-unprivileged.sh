#!/usr/bin/env bash
# Builds and runs the test suite once as an unprivileged user (nobody), from
# the same sources in a folder that user owns: the suite must pass for any
# user, and a build tree made by another keeps the paths its tests write to.
# Run as root after scripts/setup.sh has installed what the build needs.
# Environment: QP_TEST_USER (default 65534, nobody), QP_EXCLUDE_LABELS (a
# ctest label regex left out, default desktop: the real-window tests, which
# the root run covers and which take the longest), QP_JOBS (default nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 ]]; then
  echo "test-unprivileged: already unprivileged; run ./test.sh" >&2
  exit 0
fi
user="${QP_TEST_USER:-65534}"
exclude="${QP_EXCLUDE_LABELS-desktop}"
jobs="${QP_JOBS:-$(nproc)}"
work="$(mktemp -d /tmp/quorvane-unprivileged.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/home"
git ls-files -z | xargs -0 cp --parents -t "$work/src"
chown -R "$user:$user" "$work"
chmod 0755 "$work"
setpriv --reuid="$user" --regid="$user" --clear-groups \
  env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  bash -euo pipefail -c '
    cd "$1/src"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQP_SANITIZE=OFF >/dev/null
    cmake --build build -j"$2"
    ctest --test-dir build --output-on-failure -j"$2" ${3:+-LE "$3"}
  ' _ "$work" "$jobs" "$exclude"

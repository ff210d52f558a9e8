#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds.
# Environment: BUILD_DIR (default build), QP_SANITIZE (ON/OFF, default OFF).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev fonts-dejavu-core fonts-dejavu-extra)
# The desktop tests: a virtual screen with an accessibility bus, the metadata
# validators, the package tools, and screenshots for the README.
packages+=(xvfb xauth dbus at-spi2-core python3-pyatspi desktop-file-utils appstream dpkg-dev
  x11-utils xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQP_SANITIZE="${QP_SANITIZE:-OFF}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

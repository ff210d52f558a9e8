#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds.
# Environment: BUILD_DIR (default build), QP_SANITIZE (ON/OFF, default OFF).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config python3 qt6-base-dev libgl-dev libxcb1-dev libjpeg62-turbo-dev libgtest-dev libgmock-dev fonts-dejavu-core fonts-dejavu-extra)
# Today's picture kinds: WebP, PNG, TIFF, HEIC/HEIF, AVIF (libavif, with
# dav1d), JPEG XL (and Qt's image plugins for the tests' WebP and TIFF writers).
packages+=(libwebp-dev libspng-dev libtiff-dev qt6-image-formats-plugins libheif-dev libavif-dev libjxl-dev)
# Colour: every kind's profiles and code points converted to sRGB.
packages+=(liblcms2-dev)
# The bench's hostile mode compresses its PNG bomb with zlib.
packages+=(zlib1g-dev)
# The desktop tests: a virtual screen with an accessibility bus, the metadata
# validators, the package tools (CPack's Debian generator types the packaged
# files with `file` before dpkg-shlibdeps reads their libraries), and
# screenshots for the README; a window manager and a desk of two screens
# (RandR monitors, made through python3-xlib).
packages+=(xvfb xauth dbus at-spi2-core python3-pyatspi desktop-file-utils appstream dpkg-dev file
  x11-utils xdotool imagemagick openbox python3-xlib)
# Native Wayland (Qt's platform plugin), checked under weston's headless
# compositor; the manual page's rendering check.
packages+=(qt6-wayland weston man-db)
scripts/install-packages.sh "${packages[@]}"

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQP_SANITIZE="${QP_SANITIZE:-OFF}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

#!/usr/bin/env bash
# check_package.sh BUILD_DIR: builds the Debian package with CPack and checks
# that it carries the program and its desktop files, takes its library
# dependencies from the build, and that the installed tree validates.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/quorvane-preview
  ./usr/lib/quorvane-preview/quorvane-codecs.so
  ./usr/lib/quorvane-preview/quorvane-decode
  ./usr/lib/quorvane-preview/quorvane-formats.so
  ./usr/share/man/man1/quorvane-preview.1
  ./usr/share/applications/quorvane-preview.desktop
  ./usr/share/metainfo/example.quorvane.preview.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/quorvane-preview.svg)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quorvane-preview.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "package lacks $path"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane-preview ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# shlibdeps turns the linked libraries into package names with versions.
depends=$(field Depends | tr ',' '\n' | awk '{print $1}')
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins qt6-wayland qt6-image-formats-plugins libheif1 libavif15 libjxl0.7 liblcms2-2; do
  grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done

dpkg-deb -x "$deb" "$work/root"
[ -x "$work/root/usr/bin/quorvane-preview" ] || fail "the program is not executable"
[ -x "$work/root/usr/lib/quorvane-preview/quorvane-decode" ] || fail "the decoder is not executable"
for size in 16 22 24 32 48 64 128 256; do
  icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/quorvane-preview.png"
  [ -f "$icon" ] || continue
  python3 - "$icon" "$size" <<'PY' || fail "icon $size is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
size = int(sys.argv[2])
sys.exit(0 if data[:8] == b'\x89PNG\r\n\x1a\n' and struct.unpack('>II', data[16:24]) == (size, size) else 1)
PY
done
desktop-file-validate "$work/root/usr/share/applications/quorvane-preview.desktop" || fail "desktop entry invalid"
appstreamcli validate-tree --no-net "$work/root" || fail "installed tree does not validate"

# The installed entry registers for each of its types, so the desktop can
# offer it under "Open With" and make it a type's default.
applications="$work/root/usr/share/applications"
update-desktop-database "$applications" || fail "update-desktop-database failed"
types=$(sed -n 's/^MimeType=//p' "$applications/quorvane-preview.desktop" | tr ';' ' ')
[ -n "$types" ] || fail "the installed entry lists no MimeType"
for type in $types; do
  grep -qE "^$type=(.*;)?quorvane-preview\.desktop;" "$applications/mimeinfo.cache" ||
    fail "the desktop's cache does not offer us for $type"
done

[ $failures -eq 0 ] && echo "package ok: $(basename "$deb")"
exit $failures

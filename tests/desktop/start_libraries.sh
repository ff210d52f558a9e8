#!/usr/bin/env bash
# start_libraries.sh PROGRAM FORMATS_MODULE CODECS_MODULE: the picture
# libraries load with the modules that use them, never with the program, so a
# start that decodes nothing maps none of them.
set -uo pipefail
program=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# needs FILE LIBRARY...: each LIBRARY is among what FILE loads, or (with !) is not.
needs() {
  local file=$1 listing
  shift
  listing=$(ldd "$file") || { fail "ldd $file failed"; return; }
  for library in "$@"; do
    if [ "${library:0:1}" = "!" ]; then
      ! grep -q "^\s*${library:1}\.so" <<<"$listing" || fail "$(basename "$file") loads ${library:1}"
    else
      grep -q "^\s*$library\.so" <<<"$listing" || fail "$(basename "$file") does not load $library"
    fi
  done
}

needs "$2" libjpeg liblcms2 libspng libtiff libwebp
needs "$3" libheif libjxl libavif
needs "$program" '!libjpeg' '!liblcms2' '!libspng' '!libtiff' '!libwebp' '!libheif' '!libjxl' '!libavif'
[ "$failures" -eq 0 ] || exit 1
echo "the picture libraries load with their modules only"

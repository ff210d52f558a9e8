#!/usr/bin/env bash
# Builds the fuzz targets with clang (installing what is missing) and runs
# each for a bounded time on its committed seeds, all at once. Fails when any
# target finds a crash, a sanitizer report, a leak, a hang (over 10 s for one
# input), an allocation over 300 MiB or a run over 2 GiB of memory; the
# input that did it is kept in build-fuzz/findings/.
# Environment: FUZZ_SECONDS per target (default 75), FUZZ_TARGETS (default all),
# FUZZ_SEED (default 1: a fixed seed, so a run over the committed seeds repeats).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make pkg-config clang-14 libclang-rt-14-dev libfuzzer-14-dev qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev fonts-dejavu-core qt6-image-formats-plugins libheif-dev libavif-dev libjxl-dev libjpeg62-turbo-dev
          libwebp-dev liblcms2-dev)
scripts/install-packages.sh "${packages[@]}"

build=build-fuzz
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

seconds="${FUZZ_SECONDS:-75}"
targets=(${FUZZ_TARGETS:-bitmap icon gif picture wmf emf hive heif avif jxl png tiff webp})
mkdir -p "$build/findings" "$build/logs"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp

# The seeds, then the regression fixtures of the libraries a target reaches.
seed_dirs() {
  local dirs=("fuzz/corpus/$1") lib libs=()
  case "$1" in
    bitmap|icon|gif|heif|avif|jxl|png|tiff|webp) libs=(picture) ;;
    picture) libs=(picture metafile) ;;
    wmf|emf) libs=(metafile) ;;
    hive) libs=(registry) ;;
  esac
  for lib in "${libs[@]}"; do
    [ -d "src/platform/$lib/testdata" ] && dirs+=("src/platform/$lib/testdata")
  done
  echo "${dirs[@]}"
}

pids=()
for t in "${targets[@]}"; do
  # New inputs go to a working corpus; the committed seeds stay as they are.
  mkdir -p "$build/corpus/$t"
  "$build/fuzz_$t" "$build/corpus/$t" $(seed_dirs "$t") \
    -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=300 \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then status=passed; else status=FAILED; failed+=("$t"); fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
  echo "fuzz_$t: $status, ${runs:-?} executions in ${seconds} s"
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "=== fuzz_$t ==="
    tail -n 60 "$build/logs/$t.log"
  done
  exit 1
fi

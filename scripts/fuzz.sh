#!/usr/bin/env bash
# Fuzzes one harness of fuzz/ for a given time:
#   scripts/fuzz.sh NAME SECONDS [libFuzzer options ...]
# e.g. scripts/fuzz.sh namelist 60. Builds with clang in build-fuzz/ (the whole
# tree instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer),
# starts from the seed corpus fuzz/corpus/NAME/ and keeps what it finds in
# build-fuzz/corpus/NAME/ (the seeds are never changed). A crashing input is
# written as build-fuzz/crash-* and the script then ends with libFuzzer's status.
set -euo pipefail
if (($# < 2)); then
  echo "usage: $0 NAME SECONDS [libFuzzer options ...]" >&2
  exit 2
fi
name=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/fuzz/fuzz_$name.cpp
if [ ! -f "$src" ]; then
  echo "no harness $src; harnesses:" >&2
  ls "$root"/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||' >&2
  exit 2
fi
build=$root/build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTEM_FUZZ=ON -DTEM_BUILD_TESTS=OFF -DTEM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-6}" --target "fuzz_$name"
work=$build/corpus/$name
mkdir -p "$work"
seeds=()
[ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
cd "$build"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
exec "./fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len="${FUZZ_MAX_LEN:-4096}" "$@" "$work" "${seeds[@]}"

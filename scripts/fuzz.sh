#!/usr/bin/env bash
# Builds the libFuzzer programs (fuzz/fuzz_*.cpp) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a fixed time from its seed corpus. Fails on the
# first crash, leak, sanitizer report or timeout; the input that did it is kept in the work folder.
#   scripts/fuzz.sh [seconds per target, default 20]
# CRUMBVALE_BUILD_ROOT and CRUMBVALE_JOBS as for build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
case "$seconds" in
  '' | *[!0-9]*) echo "seconds must be a whole number: $seconds" >&2; exit 2 ;;
esac

bash scripts/deps.sh
dir="${CRUMBVALE_BUILD_ROOT:-build}/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRUMBVALE_FUZZERS=ON -DCRUMBVALE_BENCHMARKS=OFF -DCRUMBVALE_SANITIZE=address,undefined >/dev/null

# A program the build leaves out (fuzz_jni_strings without the JNI headers) is named and skipped.
known=$(cmake --build "$dir" --target help)
targets=()
for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  if grep -Eq "^(\.\.\. )?$target(:| |$)" <<<"$known"; then
    targets+=("$target")
  else
    echo "== $target: not in this build, skipped"
  fi
done
cmake --build "$dir" -j "${CRUMBVALE_JOBS:-$(nproc)}" --target "${targets[@]}"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/fuzz/ubsan.supp}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

# The seeds are copied: new inputs the fuzzer finds go to the work folder, never into the checkout.
work=$(mktemp -d "${TMPDIR:-/tmp}/crumbvale-fuzz-XXXXXX")
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -r "fuzz/corpus/$target/." "$work/$target/corpus/"
  fi
  dict=()
  if [ -f "fuzz/dict/$target.dict" ]; then
    dict=(-dict="fuzz/dict/$target.dict")
  fi
  echo "== $target: ${seconds} s"
  if "$dir/fuzz/$target" "$work/$target/corpus" "${dict[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$work/$target/artifacts/" >"$work/$target/log.txt" 2>&1; then
    grep -E "^stat::(number_of_executed_units|peak_rss_mb|new_units_added)" "$work/$target/log.txt" | tr '\n' ' '
    echo
  else
    echo "!! $target failed; its log and the input that failed:" >&2
    tail -n 60 "$work/$target/log.txt" >&2
    ls "$work/$target/artifacts/" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs kept in $work)" >&2
  exit 1
fi
rm -rf "$work"
echo "all ${#targets[@]} fuzz targets ran ${seconds} s each without a fault"

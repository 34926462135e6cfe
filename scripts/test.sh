#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh [release|asan|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-release}
bash scripts/deps.sh
bash scripts/build.sh "$variant"

# Headless everywhere: GL through SDL's offscreen driver on Mesa, sound on the dummy device.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/tests/tsan.supp:halt_on_error=1}
ctest --test-dir "${CRUMBVALE_BUILD_ROOT:-build}/$variant" --output-on-failure \
  -j "${CRUMBVALE_JOBS:-$(nproc)}" --timeout 300

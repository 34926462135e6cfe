#!/usr/bin/env bash
# Configures and builds one variant into build/<variant>.
#   scripts/build.sh [release|debug|asan|tsan|game]
# "game" builds the desktop program alone (no tests, no benchmarks) into build/game.
# CRUMBVALE_BUILD_ROOT puts the build folders elsewhere (default: build/ in the checkout);
# CRUMBVALE_JOBS limits the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-release}
args=(-G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
targets=()
case "$variant" in
  release) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  debug) args+=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan) args+=(-DCMAKE_BUILD_TYPE=Debug -DCRUMBVALE_SANITIZE=address,undefined -DCRUMBVALE_BENCHMARKS=OFF) ;;
  tsan) args+=(-DCMAKE_BUILD_TYPE=Debug -DCRUMBVALE_SANITIZE=thread -DCRUMBVALE_BENCHMARKS=OFF) ;;
  game) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUMBVALE_TESTS=OFF -DCRUMBVALE_BENCHMARKS=OFF)
        targets=(--target crumbvale) ;;
  *) echo "unknown build variant: $variant (release, debug, asan, tsan, game)" >&2; exit 2 ;;
esac
# Continuous integration holds the code to zero warnings.
if [ "${CI:-}" = "true" ]; then
  args+=(-DCRUMBVALE_WERROR=ON)
fi

dir="${CRUMBVALE_BUILD_ROOT:-build}/$variant"
cmake -S . -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "${CRUMBVALE_JOBS:-$(nproc)}" "${targets[@]}"

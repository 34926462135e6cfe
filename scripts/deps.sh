#!/usr/bin/env bash
# Installs the Debian 12 packages Crumbvale needs to build, test and play.
#   scripts/deps.sh        everything (tests, benchmarks, the JVM tests, fuzzing)
#   scripts/deps.sh game   only what building and playing the game needs
# As root it runs apt-get; otherwise it names what is missing and stops.
set -euo pipefail

GAME_PACKAGES=(
  # tools
  build-essential cmake ninja-build pkg-config
  # window, input, sound (MP3 through the mixer's mpg123), GL ES 2 on Mesa (software GL headless)
  libsdl2-dev libsdl2-mixer-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  # pictures, fonts (the system-font labels use DejaVu Sans), maps, HTTP, data
  libfreetype-dev fonts-dejavu-core libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libcurl4-openssl-dev rapidjson-dev libtinyxml2-dev libcrypto++-dev libsqlite3-dev
)
DEVELOPMENT_PACKAGES=(
  git clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the host bridge's tests against a real JVM
  openjdk-17-jdk-headless
  # the fuzz programs (scripts/fuzz.sh): clang and its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)
PACKAGES=("${GAME_PACKAGES[@]}")
if [ "${1:-}" != "game" ]; then
  PACKAGES+=("${DEVELOPMENT_PACKAGES[@]}")
fi
# Not needed to build or test: the art tools named by tools/art/build.sh.

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Crumbvale needs these Debian packages, which are not installed:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, and plays the board. Without a display it plays headless for
# a few seconds and writes a screenshot to out/. Options replace the default (see --help).
#   scripts/play.sh [crumbvale options...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh release

program="${CRUMBVALE_BUILD_ROOT:-build}/release/apps/desktop/crumbvale"
if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  mkdir -p out
  echo "No display found: playing headless."
  exec "$program" --demo board --headless --seconds 5 --screenshot out/screenshot.png
fi
exec "$program" --demo board

#!/usr/bin/env bash
# Sets up and plays the game: installs the packages the game needs (nothing for the tests),
# builds the desktop program alone into build/game, then runs it. Options go to the game (see
# --help). Without a display that answers, it plays five seconds headless and writes
# out/screenshot.png.
#   scripts/play.sh [crumbvale options...]
set -euo pipefail
cd "$(dirname "$0")/.."

echo "play.sh: checking the packages the game needs..."
bash scripts/deps.sh game
echo "play.sh: building the game into ${CRUMBVALE_BUILD_ROOT:-build}/game..."
bash scripts/build.sh game | tail -n 1

program="${CRUMBVALE_BUILD_ROOT:-build}/game/apps/desktop/crumbvale"

# True when a display server takes connections (a set DISPLAY alone says nothing).
display_answers() {
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY" ]; then
    return 0
  fi
  local display="${DISPLAY:-}"
  [ -n "$display" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
    return
  fi
  local host="${display%%:*}" number="${display#*:}"
  number="${number%%.*}"
  case "$number" in '' | *[!0-9]*) return 1 ;; esac
  if [ -z "$host" ] || [ "$host" = "unix" ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
    return
  fi
  timeout 2 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
}

if [ $# -gt 0 ]; then
  echo "play.sh: running $program $*"
  exec "$program" "$@"
fi
if ! display_answers; then
  mkdir -p out
  if [ -n "${DISPLAY:-}" ]; then
    echo "play.sh: DISPLAY=$DISPLAY is set but no display server answers: playing headless for 5 s instead."
  else
    echo "play.sh: no display: playing headless for 5 s instead."
  fi
  echo "play.sh: running $program --headless --seconds 5 --screenshot out/screenshot.png"
  exec "$program" --headless --seconds 5 --screenshot out/screenshot.png
fi
echo "play.sh: running $program (close the window or press Ctrl+C to stop)"
exec "$program"

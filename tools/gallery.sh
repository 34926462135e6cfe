#!/usr/bin/env bash
# The gallery: docs/screens/ gets a picture of every screen of the game, made by the game itself.
# For each screen (phone 1080x1920, tall 1080x2340, tablet 1536x2048) and each look (day,
# night), `crumbvale --gallery` starts the real game headless in a fresh data folder and lets
# the bot play it with a player's touches, from the tutorial through two games; at each screen
# it writes the frame at half size (540 wide on a phone: full size would be four times the
# bytes and shows nothing more at a README's width). pngquant then turns each into a palette
# picture (about a third of the bytes; the look stays the same). docs/screens/README.md lists
# them all. The same seed gives the same pictures.
#   tools/gallery.sh                  every screen and look (a few minutes)
#   GALLERY_SEED=N tools/gallery.sh   another seed; the default's first game shows the hint
#   GALLERY_JOBS=N                    runs at once (default 3)
# Installs what it needs on a fresh Debian 12 (the game's packages and pngquant, as root) and
# builds the desktop program alone into build/game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh game
if ! command -v pngquant >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "gallery.sh: needs pngquant; install it with: sudo apt-get install pngquant" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends pngquant
fi
echo "gallery.sh: building the game into ${CRUMBVALE_BUILD_ROOT:-build}/game..."
bash scripts/build.sh game | tail -n 1
program="${CRUMBVALE_BUILD_ROOT:-build}/game/apps/desktop/crumbvale"

out=docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
seed=(${GALLERY_SEED:+--seed "$GALLERY_SEED"})
runs=()
for size in phone tall tablet; do
  for look in day night; do
    runs+=("$size $look")
  done
done
echo "gallery.sh: ${#runs[@]} runs, ${GALLERY_JOBS:-3} at a time; logs in $work"
export program work
printf '%s\n' "${runs[@]}" | xargs -P "${GALLERY_JOBS:-3}" -I{} bash -c '
  set -- {}
  if "$program" --gallery "$work/png" --size "$1" --theme "$2" '"${seed[*]}"' \
      >"$work/$1-$2.log" 2>&1; then
    tail -n 1 "$work/$1-$2.log"
  else
    echo "gallery.sh: the $1 $2 run failed:" >&2
    grep -v "^[IW]/" "$work/$1-$2.log" | tail -n 5 >&2
    exit 1
  fi
'

mkdir -p "$out"
rm -f "$out"/*.png
for png in "$work"/png/*.png; do
  pngquant --force --quality=70-95 --speed 1 --strip --output "$out/$(basename "$png")" "$png" ||
    cp "$png" "$out/"
done

# The index: one table a screen size, a row a screen, the two looks side by side.
screens="tutorial1 tutorial2 tutorial3 play held clear hint pause themes over-record over"
{
  echo "# The screens"
  echo
  echo "Made by \`tools/gallery.sh\` from the real game: the bot plays from a first start, and each"
  echo "screen is written as it comes up (half the screen's size)."
  for size in phone tall tablet; do
    echo
    echo "## $size"
    echo
    echo "| screen | day | night |"
    echo "|---|---|---|"
    for screen in $screens; do
      echo "| $screen | ![]($size-day-$screen.png) | ![]($size-night-$screen.png) |"
    done
  done
} >"$out/README.md"
echo "gallery.sh: $(ls "$out"/*.png | wc -l) pictures, $(du -sh "$out" | cut -f1) in $out"

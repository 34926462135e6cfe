#!/usr/bin/env bash
# Review sheets, written to art/contact/ (called by build.sh):
#   day.png, night.png   every picture of a look with its path and size, on a neutral background
#   mock_*.png           the play scene and the dialogs assembled from the pictures
#   particles_*.png      every particle effect, simulated at three moments of its burst
# Needs ImageMagick (montage), rsvg-convert, pngquant and python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/art/contact"
mkdir -p "$out"

shrink() { pngquant --force --quality=60-90 --output "$1" "$1" || true; }

sheet() {
  local name="$1"; shift
  local args=()
  (
    cd "$root/Resources"
    for d in "$@"; do
      while IFS= read -r f; do
        local short="${f#game/}"
        short="${short#particles/particles_food_}"
        args+=(-label "$short\n$(identify -format '%wx%h' "$f")" "$f")
      done < <(find "$d" -name '*.png' | sort)
    done
    montage -font DejaVu-Sans -pointsize 12 "${args[@]}" \
      -tile 7x -geometry '190x170>+10+10' -background '#8c8c94' -fill '#ffffff' \
      -title "$name (Resources/...)" "$out/$name.png"
  )
  shrink "$out/$name.png"
}

sheet day game/icon_day game/icon_common particles/particles_food_kitchen base button share.png
sheet night game/icon_night game/icon_common particles/particles_food_cookie base button share.png

python3 "$root/art/gen/mockup.py"
python3 "$root/art/gen/particle_preview.py"
for svg in "$root"/art/mock/mock_*.svg; do
  png="$out/$(basename "${svg%.svg}").png"
  rsvg-convert -z 0.5 -o "$png" "$svg"
  shrink "$png"
done
for svg in "$root"/art/mock/particles_*.svg; do
  png="$out/$(basename "${svg%.svg}").png"
  rsvg-convert -o "$png" "$svg"
  shrink "$png"
done

# Plain list of every picture with its size.
(
  cd "$root/Resources"
  find . -name '*.png' | sort | while read -r f; do
    printf '%-52s %s\n' "${f#./}" "$(identify -format '%wx%h' "$f")"
  done
) > "$root/art/inventory.txt"

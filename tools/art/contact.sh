#!/usr/bin/env bash
# Draws one contact sheet per look (every picture with its name on a neutral
# background) into art/contact/. Called by build.sh; needs ImageMagick.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root/Resources"
mkdir -p "$root/art/contact"

sheet() {
  local out="$1"; shift
  local files=()
  for d in "$@"; do
    while IFS= read -r f; do files+=("$f"); done < <(find $d -name '*.png' 2>/dev/null | sort)
  done
  montage -font DejaVu-Sans -pointsize 11 -label '%d/%f\n%wx%h' "${files[@]}" \
    -tile 8x -geometry '170x170>+8+8' -background '#8c8c94' -fill '#ffffff' \
    -title "$(basename "$out" .png)" "$root/art/contact/$out"
  pngquant --force --quality=70-95 --output "$root/art/contact/$out" "$root/art/contact/$out" || true
}

sheet day.png game/icon_day game/icon_common particles/particles_food_kitchen base button share.png
sheet night.png game/icon_night game/icon_common particles/particles_food_cookie base button share.png

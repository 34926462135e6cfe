#!/usr/bin/env bash
# Rebuilds every game picture from the vector sources in art/.
#   1. art/gen/*.py write the SVG sources to art/svg/ and the particle plists.
#   2. rsvg-convert renders each SVG to the same path under Resources/ as PNG.
#   3. pngquant shrinks the PNGs (palette with alpha; the look stays the same).
#   4. art/gen/atlas.py packs the play scene's pictures into one atlas per look.
#   5. ImageMagick's montage draws one contact sheet per look into art/contact/.
# The game build needs none of these tools: the PNGs are committed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

missing=()
command -v python3 >/dev/null || missing+=(python3)
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
command -v pngquant >/dev/null || missing+=(pngquant)
command -v montage >/dev/null || missing+=(imagemagick)
python3 -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
if ((${#missing[@]})); then
  echo "build.sh: missing tools; install with: apt-get install -y ${missing[*]}" >&2
  exit 1
fi

python3 art/gen/make_svgs.py

jobs="$(nproc 2>/dev/null || echo 4)"
export root
find art/svg -name '*.svg' -print0 | sort -z | xargs -0 -P "$jobs" -n 1 bash -c '
  svg="$1"
  rel="${svg#art/svg/}"
  png="$root/Resources/${rel%.svg}.png"
  mkdir -p "$(dirname "$png")"
  rsvg-convert -o "$png" "$svg"
  # Big soft pictures get a palette; small ones stay exact.
  pngquant --force --skip-if-larger --quality=80-98 --speed 1 --strip --output "$png" "$png" || true
' _

python3 art/gen/atlas.py
bash tools/art/contact.sh
echo "build.sh: done"

"""Packs the pictures the play scene draws every frame into one atlas per look, so they batch
into a few draw calls: Resources/game/icon_<look>/atlas_play.png and a sprite-sheet plist
(format 2) whose frame names are the pictures' own paths ("game/icon_day/s01.png").

Runs after the PNGs are rendered (tools/art/build.sh). The pixels are copied as they are, so a
frame shows exactly what its file shows; each frame's edge is repeated one pixel outwards, so
linear filtering at the border reads the picture, not its neighbour. The separate PNGs stay:
the game falls back to them when an atlas is missing or broken.

Needs Pillow (Debian: python3-pil)."""

import hashlib
import os
import plistlib
import struct
import sys
import zlib

try:
    from PIL import Image
except ImportError:  # pragma: no cover - reported to whoever runs the pipeline
    sys.exit("atlas.py: Pillow is missing; install with: apt-get install -y python3-pil")

LOOKS = ("icon_day", "icon_night")
ATLAS_NAME = "atlas_play"
WIDTH = 2048
HEIGHT_STEP = 64  # the sheet is as tall as its pictures need, in steps of this
EXTRUDE = 1  # pixels of repeated edge around each frame

# Drawn every frame of play: bars and tray, the pause button, the board, cells, blocks, the
# hint shadows of a held piece and the flash of a clear.
PICTURES = (
    ["p001_bg1", "p001_bg2", "p001_bg3", "zhuomian_ipad", "map", "btn_pause", "texiao"]
    + ["s%02d" % i for i in range(7)]
    + ["s_%02d" % i for i in range(1, 7)]
)


def maxrects_pack(sizes, width, height):
    """Places (w, h) boxes in a width x height sheet, largest first, each where it leaves the
    shortest side of free space (MaxRects, best short side fit); None when they do not fit."""
    free = [(0, 0, width, height)]
    places = [None] * len(sizes)
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][0] * sizes[i][1], i))
    for i in order:
        w, h = sizes[i]
        best = None
        for fx, fy, fw, fh in free:
            if w <= fw and h <= fh:
                score = (min(fw - w, fh - h), max(fw - w, fh - h), fy, fx)
                if best is None or score < best[0]:
                    best = (score, fx, fy)
        if best is None:
            return None
        _, x, y = best
        places[i] = (x, y)
        # Split every free rectangle the box overlaps, then drop those inside another.
        split = []
        for fx, fy, fw, fh in free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                split.append((fx, fy, fw, fh))
                continue
            if x > fx:
                split.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                split.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                split.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                split.append((fx, y + h, fw, fy + fh - y - h))
        free = [
            a for k, a in enumerate(split)
            if not any(k != j and a[0] >= b[0] and a[1] >= b[1] and
                       a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3] and
                       (a != b or j < k) for j, b in enumerate(split))
        ]
    return places


def pack(sizes):
    """The shortest sheet of WIDTH, in steps of HEIGHT_STEP, that holds the boxes, and their
    places. The game clamps its textures at the edge and draws no mipmaps, so the height need
    not be a power of two; every row left out is a row less to decode at the play scene's
    first open."""
    height = HEIGHT_STEP
    while height <= WIDTH:
        places = maxrects_pack(sizes, WIDTH, height)
        if places is not None:
            return places, height
        height += HEIGHT_STEP
    raise ValueError("the play scene's pictures do not fit a %d x %d atlas" % (WIDTH, WIDTH))


def save_unfiltered_png(picture, path):
    """Writes an RGBA picture as a PNG whose rows all use filter type None.

    The atlas is mostly flat colour and empty space, which deflate packs well on its own: the
    file comes out smaller than with Pillow's adaptive filters, and decoding it skips the
    per-byte unfiltering that took over half of the atlas's decode time."""
    w, h = picture.size
    pixels = picture.tobytes()
    stride = w * 4
    raw = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def extruded(picture):
    """The picture with its outer rows and columns repeated EXTRUDE pixels outwards."""
    w, h = picture.size
    out = Image.new("RGBA", (w + 2 * EXTRUDE, h + 2 * EXTRUDE))
    out.paste(picture, (EXTRUDE, EXTRUDE))
    for i in range(EXTRUDE):
        out.paste(picture.crop((0, 0, w, 1)), (EXTRUDE, i))
        out.paste(picture.crop((0, h - 1, w, h)), (EXTRUDE, h + EXTRUDE + i))
    for i in range(EXTRUDE):
        column = out.crop((EXTRUDE, 0, EXTRUDE + 1, h + 2 * EXTRUDE))
        out.paste(column, (i, 0))
        column = out.crop((EXTRUDE + w - 1, 0, EXTRUDE + w, h + 2 * EXTRUDE))
        out.paste(column, (w + EXTRUDE + i, 0))
    return out


def build_look(resources, look):
    folder = os.path.join(resources, "game", look)
    names, pictures, digests = [], [], []
    for stem in PICTURES:
        path = os.path.join(folder, stem + ".png")
        if not os.path.exists(path):
            continue
        picture = Image.open(path).convert("RGBA")
        names.append("game/%s/%s.png" % (look, stem))
        pictures.append(picture)
        digests.append(hashlib.sha256(picture.tobytes() + repr(picture.size).encode()).digest())

    # Identical pictures (the day counter is the day tray) share one place.
    unique = {}
    for i, digest in enumerate(digests):
        unique.setdefault(digest, i)
    packed = sorted(set(unique.values()))
    sizes = [(pictures[i].size[0] + 2 * EXTRUDE, pictures[i].size[1] + 2 * EXTRUDE)
             for i in packed]
    places, height = pack(sizes)

    atlas = Image.new("RGBA", (WIDTH, height), (0, 0, 0, 0))
    rect_of = {}
    for i, (x, y) in zip(packed, places):
        atlas.paste(extruded(pictures[i]), (x, y))
        w, h = pictures[i].size
        rect_of[i] = (x + EXTRUDE, y + EXTRUDE, w, h)

    frames = {}
    for i, name in enumerate(names):
        x, y, w, h = rect_of[unique[digests[i]]]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    sheet = {
        "frames": frames,
        "metadata": {
            "format": 2,
            "size": "{%d,%d}" % (WIDTH, height),
            "textureFileName": ATLAS_NAME + ".png",
        },
    }
    save_unfiltered_png(atlas, os.path.join(folder, ATLAS_NAME + ".png"))
    with open(os.path.join(folder, ATLAS_NAME + ".plist"), "wb") as f:
        plistlib.dump(sheet, f, sort_keys=True)
    return len(names), WIDTH, height


def pack_all(resources):
    for look in LOOKS:
        count, w, h = build_look(resources, look)
        print("atlas.py: %s/%s.png %dx%d, %d frames" % (look, ATLAS_NAME, w, h, count))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    pack_all(os.path.join(os.path.dirname(os.path.dirname(here)), "Resources"))

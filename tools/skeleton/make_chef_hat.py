#!/usr/bin/env python3
"""Draws the waving chef's hat skeleton: Resources/game/skeleton/chef_hat.{png,atlas,json}.

Pure Python (zlib only), so it runs anywhere; the output is the same on every run.
"""
import json
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "Resources", "game", "skeleton")
PAGE_W, PAGE_H = 128, 128
SS = 4  # samples per pixel edge

# Regions on the page: name -> (x, y, w, h)
REGIONS = {
    "puff": (0, 0, 96, 64),
    "band": (0, 64, 80, 32),
    "puff_small": (0, 96, 64, 32),
    "star": (96, 0, 32, 32),
}


def inside_puff(x, y, w, h):
    # three overlapping circles over a flat bottom
    r = h * 0.42
    circles = [(w * 0.27, h * 0.45, r), (w * 0.5, h * 0.36, r * 1.1), (w * 0.73, h * 0.45, r)]
    if any((x - cx) ** 2 + (y - cy) ** 2 <= rr * rr for cx, cy, rr in circles):
        return True
    return w * 0.18 <= x <= w * 0.82 and h * 0.45 <= y <= h * 0.98


def puff_pixel(x, y, w, h):
    if not inside_puff(x, y, w, h):
        return None
    edge = not all(inside_puff(x + dx, y + dy, w, h) for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)))
    if edge:
        return (150, 150, 165, 255)
    shade = 255 - int(20 * (y / h))
    return (shade, shade, 255 if shade > 240 else shade + 10, 255)


def band_pixel(x, y, w, h):
    rx = 6
    if x < rx and y < rx and (x - rx) ** 2 + (y - rx) ** 2 > rx * rx:
        return None
    if x > w - rx and y < rx and (x - (w - rx)) ** 2 + (y - rx) ** 2 > rx * rx:
        return None
    if x < 2 or x > w - 2 or y < 2 or y > h - 2:
        return (150, 150, 165, 255)
    if h * 0.4 <= y <= h * 0.6:
        return (70, 120, 210, 255)  # the blue stripe
    return (235, 235, 240, 255)


def star_pixel(x, y, w, h):
    cx, cy = w / 2, h / 2
    a = math.atan2(y - cy, x - cx)
    d = math.hypot(x - cx, y - cy)
    r = (w * 0.45) * (0.55 + 0.45 * math.cos(5 * a)) if d > 0 else 0
    return (250, 200, 60, 255) if d <= max(r, w * 0.2) else None


SHAPES = {
    "puff": puff_pixel,
    "band": band_pixel,
    "puff_small": puff_pixel,
    "star": star_pixel,
}


def render():
    pixels = bytearray(PAGE_W * PAGE_H * 4)
    for name, (rx, ry, rw, rh) in REGIONS.items():
        shape = SHAPES[name]
        for py in range(rh):
            for px in range(rw):
                acc = [0, 0, 0, 0]
                for sy in range(SS):
                    for sx in range(SS):
                        c = shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS, rw, rh)
                        if c is not None:
                            for i in range(3):
                                acc[i] += c[i] * c[3]
                            acc[3] += c[3]
                n = SS * SS
                alpha = acc[3] / n
                if alpha <= 0:
                    continue
                at = ((ry + py) * PAGE_W + rx + px) * 4
                for i in range(3):
                    pixels[at + i] = int(round(acc[i] / acc[3]))
                pixels[at + 3] = int(round(alpha))
    return pixels


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * PAGE_W * 4:(y + 1) * PAGE_W * 4]) for y in range(PAGE_H))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", PAGE_W, PAGE_H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_atlas(path):
    lines = ["", "chef_hat.png", "size: %d,%d" % (PAGE_W, PAGE_H), "format: RGBA8888",
             "filter: Linear,Linear", "repeat: none"]
    for name, (x, y, w, h) in REGIONS.items():
        lines += [name, "  rotate: false", "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h),
                  "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def skeleton():
    band_w, band_h = 80, 32
    return {
        "skeleton": {"spine": "3.1", "width": 96, "height": 96},
        "bones": [
            {"name": "root"},
            {"name": "body", "parent": "root", "length": 30, "rotation": 90},
            {"name": "top", "parent": "body", "length": 50, "x": 28, "rotation": -90},
        ],
        # drawn in this order: the band covers the puff's lower edge, the badge sits on the band
        "slots": [
            {"name": "puff", "bone": "top", "attachment": "puff"},
            {"name": "band", "bone": "body", "attachment": "band"},
            {"name": "badge", "bone": "body", "color": "ffffffff"},
        ],
        "skins": {
            "default": {
                "band": {
                    # the band as a mesh: a quad over the body bone (x along the bone)
                    "band": {
                        "type": "mesh",
                        "uvs": [0, 1, 0, 0, 1, 0, 1, 1],
                        "triangles": [0, 1, 2, 2, 3, 0],
                        "vertices": [0, band_w / 2, band_h, band_w / 2, band_h, -band_w / 2,
                                     0, -band_w / 2],
                        "hull": 4, "width": band_w, "height": band_h,
                    }
                },
                "puff": {
                    "puff": {"x": 0, "y": 26, "width": 96, "height": 64},
                    "puff_small": {"x": 0, "y": 18, "width": 64, "height": 32},
                },
                "badge": {"star": {"x": 16, "y": 0, "rotation": -90, "width": 32, "height": 32}},
            }
        },
        "events": {"wave": {"int": 1, "string": "hello"}, "land": {}},
        "animations": {
            "wave": {
                "bones": {
                    "top": {"rotate": [
                        {"time": 0, "angle": 0},
                        {"time": 0.25, "angle": 15},
                        {"time": 0.75, "angle": -15, "curve": [0.25, 0, 0.75, 1]},
                        {"time": 1, "angle": 0},
                    ]},
                    "body": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 5},
                                        {"time": 1, "angle": 0}]},
                },
                "events": [{"time": 0.5, "name": "wave"}],
            },
            "idle": {
                "bones": {"top": {"scale": [{"time": 0, "x": 1, "y": 1},
                                            {"time": 0.5, "x": 1.05, "y": 1.05},
                                            {"time": 1, "x": 1, "y": 1}]}},
                "slots": {"puff": {"color": [{"time": 0, "color": "ffffffff"},
                                             {"time": 1, "color": "e0e0ffff"}]}},
            },
            "pop": {
                "bones": {"top": {"translate": [{"time": 0, "x": 0, "y": 0},
                                                {"time": 0.25, "x": 0, "y": 10, "curve": "stepped"},
                                                {"time": 0.5, "x": 0, "y": 0}]}},
                "slots": {"puff": {"attachment": [{"time": 0, "name": "puff"},
                                                  {"time": 0.25, "name": "puff_small"},
                                                  {"time": 0.5, "name": "puff"}]}},
                "events": [{"time": 0.5, "name": "land", "string": "down"}],
            },
            "tuck": {
                "slots": {"badge": {"attachment": [{"time": 0, "name": "star"}]}},
                # the badge slips behind the puff, then comes back to the front
                "drawOrder": [{"time": 0, "offsets": [{"slot": "badge", "offset": -2}]},
                              {"time": 0.5}],
            },
        },
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "chef_hat.png"), render())
    write_atlas(os.path.join(OUT, "chef_hat.atlas"))
    with open(os.path.join(OUT, "chef_hat.json"), "w") as f:
        json.dump(skeleton(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

"""Play scene backgrounds, bars and shelves, and the share backgrounds."""

import math
import random

from svgkit import doc, lin, rad, blur, rrect, circle, ellipse, path, group, shade, rounded_star_d, embed
from palette import DAY, NIGHT, DAY_BLOCKS, NIGHT_BLOCKS
from lettering import lettering
import kit
import tiles
import board

W = 768
H = 1663
# The bars and the counter are wider than the design: full-screen layouts shrink with the
# screen's height (to 3/4 on a 4:3 tablet), and the furniture must still reach both edges.
BAR_W = 1040
BAR_OFF = (BAR_W - W) / 2  # where the design's 768 columns start inside a wide picture
# The counter's height sets the board's place (midway between counter and top bar) in both
# looks: this one lifts the board enough that the night tray fits under it on a 16:9 phone.
COUNTER_H = 380


# ------------------------------------------------------------------ day

def _doodles(rng, w, h, count, color, opacity, motifs):
    out = ""
    cols = 6
    rows = max(1, count // cols)
    for i in range(rows):
        for j in range(cols):
            x = (j + 0.5 + rng.uniform(-0.25, 0.25)) * w / cols
            y = (i + 0.5 + rng.uniform(-0.25, 0.25)) * h / rows
            m = motifs[(i * cols + j + i) % 6 + 1]
            a = rng.uniform(-25, 25)
            s = rng.uniform(0.55, 0.8)
            out += group(m(color, color), f'transform="translate({x:.1f},{y:.1f}) rotate({a:.1f}) scale({s:.2f}) '
                                          f'translate(-43.5,-43.5)" opacity="{opacity}"')
    return out


def day_bg(w=W, h=H, notch_bands=False):
    rng = random.Random(7)
    defs = (lin("wall", [(0, DAY["wall_top"]), (1, DAY["wall_bottom"])])
            + rad("vig", [(0.55, "#ffffff", 0), (1, "#c96a1e", 0.22)], cx=0.5, cy=0.45, r=0.75)
            + '<pattern id="tile" width="96" height="128" patternUnits="userSpaceOnUse">'
            + "".join(rrect(x + 2, y + 2, 92, 60, 10, f'fill="#ffffff" fill-opacity="0.25" stroke="{DAY["tile_line"]}" stroke-width="2.5"')
                      for x, y in ((0, 0), (-48, 64), (48, 64)))
            + '</pattern>')
    body = f'<rect width="{w}" height="{h}" fill="url(#wall)"/>'
    body += f'<rect width="{w}" height="{h}" fill="url(#tile)" opacity="0.8"/>'
    body += _doodles(rng, w, h, 60, "#e39a50", 0.3, tiles.DAY_MOTIFS)
    body += f'<rect width="{w}" height="{h}" fill="url(#vig)"/>'
    if notch_bands:
        body += _notch_bands(w, h)
    return doc(w, h, body, defs)


# On a notched tall phone the game keeps the awning and the counter clear of the notch bars, 71
# points from the top and the bottom of the screen. Only there do the ends of the background show
# beyond them, so they carry on the awning's box and the counter's plinth.
NOTCH_BAND = 84


def _notch_bands(w, h):
    b = NOTCH_BAND
    body = f'<rect width="{w}" height="{b}" fill="#c43a22"/>'
    body += f'<rect width="{w}" height="{b - 14}" fill="#b3321c"/>'
    body += f'<rect y="{b - 24}" width="{w}" height="3" fill="#ff8a6a" opacity="0.6"/>'
    front = shade(DAY["wood"], -0.25)
    body += f'<rect y="{h - b}" width="{w}" height="{b}" fill="{front}"/>'
    body += f'<rect y="{h - b + 22}" width="{w}" height="{b - 22}" fill="{shade(DAY["wood"], -0.38)}"/>'
    body += f'<rect y="{h - b + 22}" width="{w}" height="3" fill="{DAY["wood_dark"]}" opacity="0.6"/>'
    return body


def awning(w, h, c1, c2, edge, n=8):
    """Striped awning with scalloped edge across the whole width."""
    sw = w / n
    out = ""
    clip = f"M0,0 L{w},0 L{w},{h - 26} "
    for i in range(n, 0, -1):
        x0, x1 = i * sw, (i - 1) * sw
        clip += f"Q{(x0 + x1) / 2},{h + 14} {x1},{h - 26} "
    clip += "Z"
    defs = (f'<clipPath id="aw"><path d="{clip}"/></clipPath>'
            + lin("awsh", [(0, "#ffffff", 0.35), (0.4, "#ffffff", 0), (1, "#000000", 0.18)])
            + blur("awb", 4, 0, 5))
    out += path(clip, 'fill="#5a1a08" opacity="0.35" filter="url(#awb)"')
    stripes = ""
    for i in range(n * 2):
        stripes += f'<rect x="{i * sw / 2:.1f}" y="0" width="{sw / 2 + 0.5:.1f}" height="{h + 20}" fill="{c1 if i % 2 == 0 else c2}"/>'
    out += f'<g clip-path="url(#aw)">{stripes}<rect width="{w}" height="{h + 20}" fill="url(#awsh)"/></g>'
    out += path(clip, f'fill="none" stroke="{edge}" stroke-width="4"')
    out += f'<rect x="0" y="0" width="{w}" height="16" fill="{edge}"/>'
    return defs, out


def sign(id_, x, y, w, h, face, rim, edge):
    defs = (lin(f"{id_}r", [(0, shade(rim, 0.2)), (1, shade(rim, -0.15))])
            + lin(f"{id_}f", [(0, shade(face, -0.06)), (0.4, face), (1, shade(face, 0.05))])
            + blur(f"{id_}s", 4, 0, 4))
    body = rrect(x + 3, y + 6, w - 6, h - 2, 26, f'fill="#3a1a08" opacity="0.35" filter="url(#{id_}s)"')
    body += rrect(x, y, w, h, 26, f'fill="{edge}"')
    body += rrect(x, y, w, h - 6, 26, f'fill="url(#{id_}r)"')
    body += rrect(x + 12, y + 12, w - 24, h - 30, 16, f'fill="url(#{id_}f)"')
    return defs, body


def day_bar():
    """bg1: awning with a hanging score sign and a best-score plate (in the middle 768)."""
    w, h, o = BAR_W, 210, BAR_OFF
    d1, b1 = awning(w, 88, "#ff6a4d", "#fff3dc", "#c43a22", n=11)
    ropes = "".join(path(f"M{x},70 L{x},110", f'stroke="{DAY["wood_dark"]}" stroke-width="5" stroke-linecap="round"')
                    for x in (o + 300, o + 468))
    d2, b2 = sign("sg", o + 234, 96, 300, 104, DAY["cream"], DAY["wood"], DAY["wood_dark"])
    d3, b3 = best_plate("bp", o + 22, 118, 190, 64, DAY["cream"], DAY["wood"], DAY["wood_dark"])
    return doc(w, h, b1 + ropes + b2 + b3, d1 + d2 + d3)


def best_plate(id_, x, y, w, h, face, rim, edge):
    defs = lin(f"{id_}f", [(0, shade(face, -0.05)), (1, face)]) + blur(f"{id_}s", 3, 0, 3)
    body = rrect(x + 2, y + 4, w - 4, h, h / 2, f'fill="#000" opacity="0.3" filter="url(#{id_}s)"')
    body += rrect(x, y, w, h, h / 2, f'fill="{edge}"')
    body += rrect(x + 4, y + 4, w - 8, h - 10, (h - 8) / 2, f'fill="url(#{id_}f)"')
    body += circle(x + h / 2, y + h / 2 - 2, h / 2 + 2, f'fill="{rim}" stroke="{edge}" stroke-width="4"')
    body += kit.icon_crown(x + h / 2, y + h / 2 - 2, h * 0.3)
    return defs, body


def counter(w, h):
    """bg2 of the day look / zhuomian_ipad: the kitchen counter at the bottom."""
    defs = (lin("top", [(0, "#f7e7cf"), (1, "#e8cfa8")])
            + lin("front", [(0, DAY["wood"]), (1, shade(DAY["wood"], -0.25))])
            + blur("cs", 5, 0, -4))
    body = f'<rect x="0" y="10" width="{w}" height="40" fill="#3a1a08" opacity="0.3" filter="url(#cs)"/>'
    body += f'<rect x="0" y="14" width="{w}" height="{h - 14}" fill="url(#front)"/>'
    doors = max(1, round(w / 200))
    dw = w / doors
    for i in range(1, doors):
        x = i * dw
        body += f'<rect x="{x - 2}" y="70" width="4" height="{h - 70}" fill="{DAY["wood_dark"]}" opacity="0.45"/>'
    for i in range(doors):
        x0 = i * dw
        body += rrect(x0 + 18, 92, dw - 36, h - 110, 18, f'fill="none" stroke="{DAY["wood_dark"]}" stroke-opacity="0.35" stroke-width="4"')
        body += rrect(x0 + dw / 2 - 30, 110, 60, 12, 6, f'fill="{shade(DAY["wood"], 0.45)}" stroke="{DAY["wood_dark"]}" stroke-width="3"')
    body += f'<rect x="0" y="14" width="{w}" height="50" fill="url(#top)"/>'
    body += f'<rect x="0" y="14" width="{w}" height="4" fill="#ffffff" opacity="0.7"/>'
    body += f'<rect x="0" y="60" width="{w}" height="6" fill="{DAY["wood_dark"]}" opacity="0.5"/>'
    return doc(w, h, body, defs)


def day_shelf(w=740, h=290):
    """bg3: the gingham tray the three pieces stand on."""
    defs = ('<pattern id="ging" width="36" height="36" patternUnits="userSpaceOnUse">'
            '<rect width="36" height="36" fill="#fff8ec"/>'
            '<rect width="18" height="36" fill="#ff6a4d" fill-opacity="0.18"/>'
            '<rect width="36" height="18" fill="#ff6a4d" fill-opacity="0.18"/></pattern>'
            + lin("rim", [(0, DAY["wood_light"]), (1, DAY["wood"])])
            + lin("shade", [(0, "#000000", 0.12), (0.2, "#000000", 0), (0.85, "#000000", 0), (1, "#000000", 0.12)])
            + blur("ts", 6, 0, 6))
    body = rrect(10, 18, w - 20, h - 24, 40, 'fill="#3a1a08" opacity="0.35" filter="url(#ts)"')
    body += rrect(4, 4, w - 8, h - 12, 40, f'fill="{DAY["wood_dark"]}"')
    body += rrect(4, 4, w - 8, h - 18, 40, 'fill="url(#rim)"')
    body += rrect(20, 20, w - 40, h - 50, 28, 'fill="url(#ging)"')
    body += rrect(20, 20, w - 40, h - 50, 28, 'fill="url(#shade)"')
    body += rrect(20, 20, w - 40, h - 50, 28, f'fill="none" stroke="{DAY["wood_dark"]}" stroke-opacity="0.4" stroke-width="3"')
    body += rrect(8, 7, w - 16, 10, 5, 'fill="#ffffff" opacity="0.35"')
    return doc(w, h, body, defs)


# ----------------------------------------------------------------- night

def night_bg(w=W, h=H, moon=(650, 440), seed=11):
    rng = random.Random(seed)
    mx, my = moon
    defs = (lin("sky", [(0, "#120f36"), (0.45, NIGHT["sky_top"]), (0.8, NIGHT["sky_bottom"]), (1, "#5b3a80")])
            + rad("mg", [(0, "#fff6d0", 0.55), (0.35, "#ffe7a0", 0.18), (1, "#ffe7a0", 0)], cx=mx, cy=my, r=300, user=True)
            + rad("moon", [(0, "#fffbe8"), (0.8, "#ffe9a8"), (1, "#f5cf78")], cx=0.4, cy=0.4, r=0.7)
            + blur("cl", 6))
    body = f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
    body += f'<rect width="{w}" height="{h}" fill="url(#mg)"/>'
    for _ in range(140):
        x, y = rng.uniform(0, w), rng.uniform(0, h * 0.85)
        r = rng.choice((1.0, 1.3, 1.6, 2.2))
        body += circle(x, y, r, f'fill="#ffffff" opacity="{rng.uniform(0.35, 0.9):.2f}"')
    for _ in range(16):
        x, y = rng.uniform(20, w - 20), rng.uniform(20, h * 0.8)
        s = rng.uniform(6, 11)
        body += path(rounded_star_d(x, y, s, s * 0.25, 4, -90, 0.1), f'fill="#fff3c4" opacity="{rng.uniform(0.5, 0.9):.2f}"')
    # Moon with craters.
    body += circle(mx, my, 74, 'fill="url(#moon)"')
    for dx, dy, r in ((-22, -14, 12), (18, 20, 9), (24, -26, 6), (-8, 30, 7)):
        body += circle(mx + dx, my + dy, r, 'fill="#e8c874" opacity="0.55"')
    # Soft clouds low in the sky.
    for cx, cy, s, op in ((120, h * 0.62, 1.2, 0.16), (620, h * 0.7, 1.5, 0.14), (380, h * 0.83, 1.8, 0.12),
                          (90, h * 0.36, 0.9, 0.1), (660, my + 90, 0.8, 0.22)):
        blob = "".join(ellipse(cx + dx * s, cy + dy * s, rx * s, ry * s, "")
                       for dx, dy, rx, ry in ((0, 0, 90, 34), (-60, 10, 60, 26), (60, 8, 70, 28), (10, -22, 55, 30)))
        body += group(blob, f'fill="#d8ccff" opacity="{op}" filter="url(#cl)"')
    # Rooftops of a sleeping village at the bottom.
    roof = f"M0,{h} L0,{h - 140} "
    x = 0
    while x < w:
        bw = rng.uniform(70, 130)
        top = h - rng.uniform(150, 230)
        roof += f"L{x + 6:.0f},{top + 40:.0f} L{x + bw / 2:.0f},{top:.0f} L{x + bw - 6:.0f},{top + 40:.0f} L{x + bw:.0f},{h - 140:.0f} "
        x += bw
    roof += f"L{w},{h} Z"
    body += path(roof, 'fill="#140f38" opacity="0.8"')
    for _ in range(14):
        wx, wy = rng.uniform(20, w - 40), rng.uniform(h - 130, h - 40)
        body += rrect(wx, wy, 16, 20, 3, 'fill="#ffd76a" opacity="0.55"')
    return doc(w, h, body, defs)


def night_bar():
    """bg1 of the night look: a glassy bar with a gold trim that dips under the score; flat
    wings carry it to the edges of wide screens."""
    w, h, o = BAR_W, 210, BAR_OFF
    defs = (lin("gb", [(0, "#0d0a2c", 0.85), (1, "#2a2266", 0.75)])
            + lin("gold", [(0, "#ffe9a0"), (1, "#e0a53a")])
            + blur("bs", 5, 0, 5))
    trim = (f"M0,120 L{o},120 C{o + 120},120 {o + 200},200 {w / 2},200 "
            f"C{o + W - 200},200 {o + W - 120},120 {o + W},120 L{w},120")
    shape = (f"M0,0 L{w},0 L{w},120 L{o + W},120 C{o + W - 120},120 {o + W - 200},200 {w / 2},200 "
             f"C{o + 200},200 {o + 120},120 {o},120 L0,120 Z")
    body = path(shape, 'fill="#000" opacity="0.4" filter="url(#bs)"')
    body += path(shape, 'fill="url(#gb)"')
    body += path(trim, 'fill="none" stroke="url(#gold)" stroke-width="5"')
    d2, b2 = sign("sg", o + 234, 70, 300, 104, "#2a2466", "#7b70e0", "#221c5c")
    d3, b3 = best_plate("bp", o + 22, 36, 190, 64, "#2a2466", "#7b70e0", "#221c5c")
    return doc(w, h, body + b2 + b3, defs + d2 + d3)


def night_sill(w=W, h=220):
    """bg2 of the night look: a shelf against a glowing back panel. The tray
    pieces stand 30 points above its bottom edge, on the ledge."""
    ledge = h - 46          # top of the ledge surface
    defs = (lin("back", [(0, "#2e2770", 0.95), (1, "#1c1748", 0.95)])
            + lin("surf", [(0, "#b8acff"), (1, "#8276e0")])
            + lin("front", [(0, "#5b4fb8"), (1, "#342a80")])
            + lin("gold", [(0, "#ffe9a0"), (1, "#e0a53a")])
            + blur("ss", 6, 0, -3))
    # A wide sill runs its back panel off both edges, so no rounded end shows on a wide screen.
    x0 = -60 if w > W else 10
    body = rrect(x0 - 4, 10, w - 2 * x0 + 8, ledge, 36, 'fill="#000" opacity="0.35" filter="url(#ss)"')
    body += rrect(x0, 12, w - 2 * x0, ledge + 10, 34, 'fill="url(#back)"')
    body += rrect(x0, 12, w - 2 * x0, ledge + 10, 34, 'fill="none" stroke="url(#gold)" stroke-width="4"')
    body += rrect(x0 + 10, 22, w - 2 * x0 - 20, 8, 4, 'fill="#ffffff" opacity="0.12"')
    rng = random.Random(3)
    for _ in range(26):
        x, y = rng.uniform(40, w - 40), rng.uniform(36, ledge - 14)
        body += path(rounded_star_d(x, y, 4.5, 1.3, 4, -90, 0.1), 'fill="#fff3c4" opacity="0.35"')
    body += f'<rect x="0" y="{ledge}" width="{w}" height="22" rx="8" fill="url(#surf)"/>'
    body += f'<rect x="0" y="{ledge}" width="{w}" height="3" fill="#ffffff" opacity="0.7"/>'
    body += f'<rect x="0" y="{ledge + 20}" width="{w}" height="{h - ledge - 20}" fill="url(#front)"/>'
    body += f'<rect x="0" y="{ledge + 20}" width="{w}" height="3" fill="#1a1546" opacity="0.5"/>'
    return doc(w, h, body, defs)


def night_shelf(w=740, h=260):
    """bg3 of the night look: a baking sheet with parchment, seen from the front: a thin back
    lip (the board sits just above it on short screens) and a deep front lip."""
    back, side, front = 6, 16, 40
    defs = (lin("rim", [(0, "#8c84e0"), (1, "#4a4296")])
            + lin("paper", [(0, "#f3e6cf"), (1, "#e2cfae")])
            + lin("lip", [(0, "#a59cf0"), (1, "#5a51b0")])
            + blur("ts", 6, 0, 6))
    body = rrect(10, 14, w - 20, h - 18, 34, 'fill="#000" opacity="0.4" filter="url(#ts)"')
    body += rrect(4, 0, w - 8, h - 6, 34, 'fill="#241f5a"')
    body += rrect(4, 0, w - 8, h - 12, 34, 'fill="url(#rim)"')
    body += rrect(4 + side, back, w - 8 - 2 * side, h - back - front, 20, 'fill="url(#paper)" opacity="0.9"')
    rng = random.Random(5)
    for _ in range(34):
        body += circle(rng.uniform(40, w - 40), rng.uniform(back + 14, h - front - 14), rng.uniform(1.2, 2.4),
                       f'fill="{NIGHT["dough_dark"]}" opacity="0.25"')
    body += rrect(4, h - front, w - 8, front - 12, 14, 'fill="url(#lip)"')
    body += rrect(14, h - front + 4, w - 28, 6, 3, 'fill="#ffffff" opacity="0.35"')
    return doc(w, h, body, defs)


# ----------------------------------------------------------------- share

def share_bg(night, score_x, with_board=False):
    w, h = 768, 400
    score_y = h - 60
    if night:
        defs = lin("bg", [(0, "#1d1b4a"), (1, "#4a3278")])
        body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>'
        rng = random.Random(2)
        for _ in range(50):
            body += circle(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.8, 1.8), 'fill="#ffffff" opacity="0.6"')
        face, rim, edge, cap = "#fff4dc", "#7b70e0", "#221c5c", "#ffe6a8"
        frame = "#2a2466"
    else:
        defs = lin("bg", [(0, DAY["wall_top"]), (1, DAY["wall_bottom"])])
        body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>'
        body += _doodles(random.Random(4), w, h, 18, "#e9a45c", 0.22, tiles.DAY_MOTIFS)
        face, rim, edge, cap = DAY["cream"], DAY["wood"], DAY["wood_dark"], "#9a4a1c"
        frame = "#f3dcb4"
    defs += blur("fs", 4, 0, 4)
    # Window on the left where the board picture goes.
    body += rrect(18, 16, 348, 368, 30, 'fill="#000" opacity="0.25" filter="url(#fs)"')
    body += rrect(14, 12, 352, 370, 30, f'fill="{edge}"')
    body += rrect(20, 18, 340, 356, 26, f'fill="{frame}"')
    if with_board:
        body += embed(board.map_day(), 30, 28, 320, 320, "m")
        pattern = ["........", "...33...", "..1.....", "11..5...", "..4455.6", "2.445566", "22.2.666", "2222.1.6"]
        for y, row in enumerate(pattern):
            for x, ch in enumerate(row):
                if ch != ".":
                    c = int(ch)
                    s = 320 / 736.0
                    px = 30 + (20 + x * 87) * s
                    py = 28 + (20 + y * 87) * s
                    body += embed(tiles.day_tile(DAY_BLOCKS[c], tiles.DAY_MOTIFS[c]), px, py, 87 * s, 87 * s, f"t{x}{y}")
    # Title and score plate on the right.
    d1, b1, _ = lettering("ti", "CRUMBVALE", (382 + w) / 2, 88, 74, "#ffe27a", "#ff9a1f", "#7a3a16" if not night else "#1b1640",
                          sw=2.7, outline_w=1.2, halo="#ffffff" if not night else "#ffe9a8", halo_w=1.0, max_width=360, rotate=-3)
    d2, b2, _ = lettering("sc", "MY SCORE", score_x, score_y - 78, 40, cap, shade(cap, -0.1),
                          "#ffffff" if not night else "#1b1640", sw=2.6, outline_w=1.0, shadow=0.2, shine=False)
    d3, b3 = sign("sp", score_x - 140, score_y - 48, 280, 96, face, rim, edge)
    return doc(w, h, body + b1 + b2 + b3, defs + d1 + d2 + d3)


def all_svgs():
    yield "game/icon_day/p001_bg", day_bg(notch_bands=True)
    yield "game/icon_day/p001_bg1", day_bar()
    yield "game/icon_day/p001_bg2", counter(BAR_W, COUNTER_H)
    yield "game/icon_day/zhuomian_ipad", counter(BAR_W, COUNTER_H)
    yield "game/icon_day/p001_bg3", day_shelf()
    yield "game/icon_night/p001_bg", night_bg()
    yield "game/icon_night/bg_x", night_bg(moon=(590, 360), seed=12)
    yield "game/icon_night/p001_bg1", night_bar()
    yield "game/icon_night/p001_bg2", night_sill(BAR_W)
    yield "game/icon_night/zhuomian_ipad", night_sill(BAR_W, 340)
    yield "game/icon_night/p001_bg3", night_shelf()
    yield "game/icon_day/share", share_bg(False, 585)
    yield "game/icon_night/share", share_bg(True, 620)
    yield "share", share_bg(False, 585, with_board=True)

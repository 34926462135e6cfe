"""Board pictures: the empty board, the clear flash and the multi-line banners."""

import math

from svgkit import doc, lin, rad, blur, rrect, circle, path, group, shade, rounded_star_d
from palette import DAY, NIGHT
from lettering import lettering

CELL = 87
GRID = 8 * CELL          # 696
MARGIN = 20              # frame around the cells
MAP = GRID + 2 * MARGIN  # 736


def _cells(fill_id, edge, shine, radius=14):
    out = ""
    for y in range(8):
        for x in range(8):
            px, py = MARGIN + x * CELL, MARGIN + y * CELL
            out += rrect(px + 3, py + 3, CELL - 6, CELL - 6, radius, f'fill="{edge}"')
            out += rrect(px + 3, py + 5.5, CELL - 6, CELL - 8.5, radius, f'fill="url(#{fill_id})"')
            out += rrect(px + 5, py + CELL - 12, CELL - 10, 5, 2.5, f'fill="{shine}" opacity="0.35"')
    return out


def map_day():
    defs = (lin("wood", [(0, DAY["wood_light"]), (0.5, DAY["wood"]), (1, shade(DAY["wood"], -0.15))])
            + lin("inner", [(0, shade(DAY["wood_dark"], 0.1)), (1, DAY["wood_dark"])])
            + lin("cell", [(0, DAY["cell_dark"]), (0.25, DAY["cell"]), (1, shade(DAY["cell"], 0.3))])
            + blur("sh", 4, 0, 3))
    body = rrect(4, 7, MAP - 8, MAP - 8, 30, 'fill="#5a2a0c" opacity="0.35" filter="url(#sh)"')
    body += rrect(2, 2, MAP - 4, MAP - 6, 30, f'fill="{DAY["wood_dark"]}"')
    body += rrect(2, 2, MAP - 4, MAP - 10, 30, 'fill="url(#wood)"')
    # Wood grain.
    for i, y in enumerate((9, 13, MAP - 17, MAP - 13)):
        body += path(f"M40,{y} C200,{y - 3} 400,{y + 3} {MAP - 40},{y}",
                     f'fill="none" stroke="{DAY["wood_dark"]}" stroke-opacity="0.25" stroke-width="1.5"')
    body += rrect(4, 4, MAP - 8, MAP - 14, 28, 'fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="2"')
    body += rrect(MARGIN - 6, MARGIN - 6, GRID + 12, GRID + 12, 18, 'fill="url(#inner)"')
    body += _cells("cell", shade(DAY["cell_dark"], -0.15), "#ffffff")
    return doc(MAP, MAP, body, defs)


def map_night():
    defs = (lin("rim", [(0, NIGHT["tray_light"]), (0.5, NIGHT["tray"]), (1, NIGHT["tray_dark"])])
            + lin("inner", [(0, "#120f33"), (1, "#1a1746")])
            + lin("cell", [(0, "#15123a"), (0.3, NIGHT["cell"]), (1, shade(NIGHT["cell"], 0.12))])
            + blur("sh", 5, 0, 3))
    body = rrect(4, 7, MAP - 8, MAP - 8, 30, 'fill="#000" opacity="0.45" filter="url(#sh)"')
    body += rrect(2, 2, MAP - 4, MAP - 6, 30, f'fill="{NIGHT["tray_dark"]}"')
    body += rrect(2, 2, MAP - 4, MAP - 10, 30, 'fill="url(#rim)"')
    body += rrect(4, 4, MAP - 8, MAP - 14, 28, 'fill="none" stroke="#b8b0ff" stroke-opacity="0.4" stroke-width="2"')
    # Little rivets on the baking tray rim.
    for t in range(1, 8):
        for (x, y) in ((t * MAP / 8, 10), (t * MAP / 8, MAP - 14), (10, t * MAP / 8), (MAP - 10, t * MAP / 8)):
            body += circle(x, y, 2.2, 'fill="#8c84e0" opacity="0.6"')
    body += rrect(MARGIN - 6, MARGIN - 6, GRID + 12, GRID + 12, 18, 'fill="url(#inner)"')
    body += _cells("cell", "#0e0c2a", "#8c84e0")
    return doc(MAP, MAP, body, defs)


def flash(core, mid, rays):
    s = 160
    c = s / 2
    defs = (rad("glow", [(0, "#ffffff", 1), (0.25, core, 0.95), (0.6, mid, 0.45), (1, mid, 0)])
            + rad("ray", [(0, "#ffffff", 0.95), (0.7, rays, 0.5), (1, rays, 0)], user=True, cx=c, cy=c, r=c))
    body = circle(c, c, c, 'fill="url(#glow)"')
    body += path(rounded_star_d(c, c, c * 0.98, c * 0.16, 8, -90, 0.1), 'fill="url(#ray)"')
    body += path(rounded_star_d(c, c, c * 0.7, c * 0.12, 8, -67.5, 0.1), 'fill="url(#ray)" opacity="0.8"')
    body += circle(c, c, c * 0.2, 'fill="#ffffff"')
    return doc(s, s, body, defs)


# Banner words for 2, 3, 4 and 5+ lines.
WORDS = {2: "GOOD!", 3: "GREAT!", 4: "EXCELLENT!", 5: "AMAZING!"}

DAY_FILLS = {
    2: ("#d4ff8a", "#5fc43a", "#2a6a14"),
    3: ("#9ef0ff", "#2fa8f0", "#103f7a"),
    4: ("#ffe98a", "#ff9a1f", "#8a3a0a"),
    5: ("#ffc2ea", "#ff4fa6", "#7a1050"),
}
NIGHT_FILLS = {
    2: ("#e6ffb0", "#7fe05a", "#1b1640"),
    3: ("#d6f6ff", "#5cc8ff", "#1b1640"),
    4: ("#fff3b8", "#ffc43a", "#1b1640"),
    5: ("#ffd8f4", "#ff7fd0", "#1b1640"),
}


def banner(level, fills, halo, sparkle, night=False):
    word = WORDS[level]
    height = 120 + 8 * (level - 2)
    w = {2: 420, 3: 460, 4: 620, 5: 600}[level]
    h = height + 60
    top, bottom, outline = fills
    defs, body, drawn = lettering("t", word, w / 2, h / 2 + 4, height, top, bottom, outline,
                                  sw=2.6, outline_w=1.2, halo=halo, halo_w=1.0,
                                  max_width=w - 50, rotate=-4, shadow=0.4)
    # Sparkles around the word, more for bigger clears.
    spots = [(0.06, 0.25, 14), (0.95, 0.2, 12), (0.9, 0.82, 16), (0.1, 0.85, 10),
             (0.5, 0.08, 10), (0.3, 0.92, 9), (0.72, 0.06, 12), (0.02, 0.55, 9)]
    deco = ""
    for i, (fx, fy, r) in enumerate(spots[:2 + level]):
        x, y = fx * w, fy * h
        x = min(max(x, r + 2), w - r - 2)
        y = min(max(y, r + 2), h - r - 2)
        deco += path(rounded_star_d(x, y, r, r * 0.32, 4, -90, 0.15), f'fill="{sparkle}" stroke="{outline}" stroke-width="1.5" stroke-opacity="0.6"')
    return doc(w, h, deco + body, defs)


def all_svgs():
    yield "game/icon_day/map", map_day()
    yield "game/icon_night/map", map_night()
    yield "game/icon_day/texiao", flash("#fff6b0", "#ffd45a", "#ffe58a")
    yield "game/icon_night/texiao", flash("#e8e4ff", "#a99cff", "#d6ceff")
    for lvl in range(2, 6):
        yield f"game/icon_day/effect{lvl}", banner(lvl, DAY_FILLS[lvl], "#ffffff", "#fff3a0")
        yield f"game/icon_night/effect{lvl}", banner(lvl, NIGHT_FILLS[lvl], "#ffe9a8", "#ffe27a", True)

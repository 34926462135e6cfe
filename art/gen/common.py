"""Pictures shared by both looks: the theme panel, the music buttons and the
transparent placeholder (the tutorial guide is guide.py's)."""

import random

from svgkit import doc, lin, rad, blur, rrect, circle, ellipse, path, group, shade, rounded_star_d, embed
from palette import DAY, NIGHT, DAY_BLOCKS, NIGHT_BLOCKS
from lettering import lettering
import kit
import tiles
import board
import layout

W = 768


# ------------------------------------------------------------ theme panel

def panel_bg(w=W, h=1663):
    defs = (lin("bg", [(0, "#fff1dc"), (0.5, "#f7e2ff"), (1, "#dcd6ff")])
            + '<pattern id="dots" width="48" height="48" patternUnits="userSpaceOnUse">'
            + circle(12, 12, 4, 'fill="#ffffff" fill-opacity="0.55"')
            + circle(36, 36, 4, 'fill="#ffffff" fill-opacity="0.55"') + "</pattern>")
    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/><rect width="{w}" height="{h}" fill="url(#dots)"/>'
    return doc(w, h, body, defs)


def panel_title(h):
    """Header of the theme panel; the taller one leaves room for a notch."""
    w = W
    defs = (lin("hb", [(0, "#ff8a5c"), (1, "#ff6a4d")])
            + blur("hs", 5, 0, 5))
    body = rrect(-40, -40, w + 80, h + 34, 44, 'fill="#000" opacity="0.3" filter="url(#hs)"')
    body += rrect(-40, -40, w + 80, h + 30, 44, 'fill="#c43a22"')
    body += rrect(-40, -40, w + 80, h + 22, 44, 'fill="url(#hb)"')
    body += rrect(20, h - 34, w - 40, 5, 2.5, 'fill="#ffffff" opacity="0.35"')
    d2, b2, _ = lettering("t", "THEMES", w / 2, h - 74, 78, "#ffffff", "#fff0c9", "#9a2a12", sw=2.8, outline_w=1.3,
                          shadow=0.3)
    return doc(w, h, body + b2, defs + d2)


def back_button():
    return doc(96, 96, *reversed(kit.round_button("b", 96, "#ffc93a", kit.icon_back)))


def _card(id_, w, h, face_top, face_bottom, rim, edge):
    defs = (lin(f"{id_}f", [(0, face_top), (1, face_bottom)])
            + blur(f"{id_}s", 6, 0, 6)
            + f'<clipPath id="{id_}c">{rrect(14, 14, w - 28, h - 36, 30)}</clipPath>')
    body = rrect(8, 14, w - 16, h - 20, 38, 'fill="#000" opacity="0.3" filter="url(#{}s)"'.format(id_))
    body += rrect(4, 4, w - 8, h - 12, 38, f'fill="{edge}"')
    body += rrect(4, 4, w - 8, h - 20, 38, f'fill="{rim}"')
    body += rrect(14, 14, w - 28, h - 36, 30, f'fill="url(#{id_}f)"')
    return defs, body


def theme_card(kind):
    w, h = 700, 340
    if kind == 1:
        defs, body = _card("k", w, h, "#fff4de", "#ffd9a6", "#ffb457", "#c4631c")
        m = board.map_day()
        tile, blocks, motifs = tiles.day_tile, DAY_BLOCKS, tiles.DAY_MOTIFS
        title, sub, ink = "DAY", "KITCHEN", "#7a3a16"
        top, bot = "#ffe27a", "#ff9a1f"
        d_aw, b_aw = layout.awning(672, 46, "#ff6a4d", "#fff3dc", "#c43a22")
        defs += d_aw
        body += group(b_aw, 'transform="translate(14,14)" clip-path="url(#kc)"')
    elif kind == 2:
        defs, body = _card("k", w, h, "#1d1b4a", "#4a3278", "#7b70e0", "#221c5c")
        m = board.map_night()
        tile, blocks, motifs = tiles.night_tile, NIGHT_BLOCKS, tiles.NIGHT_MOTIFS
        title, sub, ink = "NIGHT", "COOKIES", "#1b1640"
        top, bot = "#fff3b8", "#ffc43a"
        rng = random.Random(9)
        for _ in range(40):
            body += circle(rng.uniform(30, w - 30), rng.uniform(30, h - 40), rng.uniform(0.8, 2), 'fill="#fff" opacity="0.7"')
        body += circle(645, 62, 26, 'fill="#fff3c4"') + circle(635, 55, 6, 'fill="#e8c874" opacity="0.6"')
    else:
        defs, body = _card("k", w, h, "#ecebf2", "#cfcde0", "#b9b6cc", "#7c7896")
        title, sub, ink = "SOON", "COMING", "#5a5670"
        top, bot = "#ffffff", "#d9d7e6"
    if kind in (1, 2):
        bx, by, bs = 40, 72, 226
        body += embed(m, bx, by, bs, bs, "m")
        s = bs / 736.0
        pattern = ["........", "..3..1..", ".33..11.", "..4.....", "..44.5..", "2.6655..", "226655.1", "22.2.111"]
        for y, row in enumerate(pattern):
            for x, ch in enumerate(row):
                if ch != ".":
                    c = int(ch)
                    body += embed(tile(blocks[c], motifs[c]), bx + (20 + x * 87) * s, by + (20 + y * 87) * s,
                                  87 * s, 87 * s, f"t{x}{y}")
        for i, c in enumerate((1, 3, 5)):
            body += embed(tile(blocks[c], motifs[c]), 365 + i * 90, 210, 80, 80, f"r{i}")
    else:
        body += kit.icon_lock(180, 165, 110, "#7c7896")
        for i in range(3):
            body += rrect(368 + i * 90, 213, 74, 74, 18, 'fill="#ffffff" opacity="0.5" stroke="#b9b6cc" stroke-width="4" stroke-dasharray="10 8"')
    d2, b2, _ = lettering("t", title, 495, 150, 88, top, bot, ink, sw=2.8, outline_w=1.3,
                          halo="#ffffff" if kind != 2 else "#ffe9a8", halo_w=0.9, max_width=330)
    d3, b3, _ = lettering("s", sub, 495, 88, 40, "#ffffff", "#f4f0ff", ink, sw=2.7, outline_w=1.2, shadow=0.2, shine=False,
                          max_width=330)
    if kind == 3:
        body = group(body, 'opacity="0.9"')
    return doc(w, h, body + b2 + b3, defs + d2 + d3)


def marker():
    """yeqian: the corner ribbon on the chosen look."""
    s = 150
    defs = lin("g", [(0, "#7be05a"), (1, "#3fae2e")]) + blur("sh", 3, 2, 3)
    tri = f"M0,0 L{s},0 L0,{s} Z"
    body = path(tri, 'fill="#000" opacity="0.3" filter="url(#sh)"')
    body += f'<clipPath id="cl"><path d="{tri}"/></clipPath>'
    body += path(tri, 'fill="url(#g)" stroke="#2a7a1c" stroke-width="5" stroke-linejoin="round"')
    body += path(f"M8,{s - 38} L{s - 38},8", 'stroke="#ffffff" stroke-opacity="0.5" stroke-width="4" stroke-dasharray="8 7" stroke-linecap="round"')
    body += kit.icon_check(44, 42, 46, "#2a7a1c")
    return doc(s, s, body, defs)


# ------------------------------------------------------------- others

def music_button(on):
    col = "#ff9b33" if on else "#a8a4b8"
    return doc(100, 100, *reversed(kit.round_button("b", 100, col, lambda x, y, s, o: kit.icon_note(x, y, s, o, on))))


def none_png():
    return doc(4, 4, "")


def all_svgs():
    c = "game/icon_common/"
    yield c + "bg", panel_bg()
    yield c + "title", panel_title(160)
    yield c + "title_x", panel_title(240)
    yield c + "back", back_button()
    for k in (1, 2, 3):
        yield c + f"{k:02d}", theme_card(k)
    yield c + "yeqian", marker()
    yield "base/none", none_png()
    yield "button/music_def_on", music_button(True)
    yield "button/music_def_off", music_button(False)

"""Block tiles (87 x 87): glossy kitchen tiles by day, iced cookies by night.

Each colour has its own motif, so the six tiles differ in shape as well as hue.
"""

import math

from svgkit import doc, lin, rad, blur, rrect, circle, ellipse, path, group, shade, mix, \
    rounded_star_d, heart_d
from palette import DAY_BLOCKS, NIGHT_BLOCKS, DAY, NIGHT

S = 87
CX, CY = 43.5, 42.5


# ---------------------------------------------------------------- day motifs
# Motifs are cream shapes with details in the tile's dark tone.

def _tomato(dark, cream):
    calyx = rounded_star_d(CX, 27.5, 10, 4.2, 5, -90, 0.3)
    return (circle(CX, 46, 19, f'fill="{cream}"')
            + ellipse(CX - 7, 39, 5, 3.2, f'fill="#ffffff" opacity="0.9" transform="rotate(-35 {CX - 7} 39)"')
            + path(calyx, f'fill="{dark}"')
            + path(f"M{CX},27 Q{CX + 1},21 {CX + 5},19", f'fill="none" stroke="{dark}" stroke-width="3.2" stroke-linecap="round"'))


def _carrot(dark, cream):
    body = "M30,61 C27,58 28,54 31,51 L52,30 C56,26 62,27 64,31 C66,35 64,39 60,42 L37,61 C35,63 32,63 30,61 Z"
    lines = (f'<g stroke="{dark}" stroke-width="2.6" stroke-linecap="round" fill="none">'
             "<path d='M41,48 L46,53'/><path d='M49,40 L54,45'/><path d='M34,54 L38,58'/></g>")
    leaves = (f'<g fill="{dark}">'
              '<path d="M58,31 C58,22 62,17 67,15 C67,21 64,27 60,31 Z"/>'
              '<path d="M60,33 C66,28 72,28 76,31 C71,35 65,36 60,35 Z"/>'
              '<path d="M58,30 C54,23 55,17 58,13 C61,18 61,25 59,30 Z"/></g>')
    return path(body, f'fill="{cream}"') + lines + leaves


def _cheese(dark, cream):
    wedge = "M22,40 L64,24 C67,23 68,24 68,27 L68,58 C68,60 67,61 65,61 L25,61 C23,61 22,60 22,58 Z"
    top = "M22,40 L64,24 C67,23 68,24 68,27 L68,31 L22,44 Z"
    holes = "".join(circle(x, y, r, f'fill="{dark}"') for x, y, r in
                    ((34, 52, 4.2), (50, 46, 5), (59, 55, 3), (44, 57, 2.4), (60, 38, 2.4)))
    return (path(wedge, f'fill="{cream}"') + path(top, f'fill="#ffffff" opacity="0.85"') + holes)


def _peapod(dark, cream):
    pod = "M18,50 C26,36 46,28 68,30 C71,30 72,33 70,35 C58,52 36,60 21,56 C18,55 17,52 18,50 Z"
    peas = "".join(circle(x, y, 6.2, f'fill="{dark}"') + circle(x - 1.8, y - 1.8, 1.8, 'fill="#ffffff" opacity="0.6"')
                   for x, y in ((32, 47), (45, 42), (58, 37)))
    stem = path("M68,31 Q74,25 73,19", f'fill="none" stroke="{cream}" stroke-width="3.4" stroke-linecap="round"')
    return path(pod, f'fill="{cream}"') + peas + stem


def _blueberries(dark, cream):
    out = ""
    for x, y, r in ((33, 52, 12), (55, 52, 12), (44, 32, 12)):
        out += circle(x, y, r, f'fill="{cream}"')
        out += path(rounded_star_d(x, y - 1, 5, 2.2, 5, -90, 0.25), f'fill="{dark}"')
    return out


def _eggplant(dark, cream):
    body = "M58,30 C66,36 66,46 60,55 C53,65 38,69 29,64 C22,59 23,50 31,45 C38,41 43,40 47,33 C50,28 54,27 58,30 Z"
    cap = "M50,27 C54,23 60,23 64,27 C66,30 65,35 62,37 C60,33 56,31 52,33 C50,31 49,29 50,27 Z"
    stem = path("M60,25 Q63,18 69,16", f'fill="none" stroke="{dark}" stroke-width="3.6" stroke-linecap="round"')
    shine = path("M33,55 C33,51 37,48 41,47", 'fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round" opacity="0.9"')
    return path(body, f'fill="{cream}"') + shine + path(cap, f'fill="{dark}"') + stem


DAY_MOTIFS = {1: _tomato, 2: _carrot, 3: _cheese, 4: _peapod, 5: _blueberries, 6: _eggplant}


# -------------------------------------------------------------- night motifs
# Drawn on coloured icing: white icing shapes, chocolate chips, sprinkles.

CHOC = "#4a2616"


def _n_heart(dark, cream):
    return (path(heart_d(CX, CY + 2, 17), f'fill="{cream}"')
            + path(heart_d(CX, CY + 2, 10.5), f'fill="{dark}" opacity="0.55"')
            + ellipse(CX - 8, CY - 5, 3.5, 2.2, 'fill="#ffffff" transform="rotate(-40 35.5 37.5)"'))


def _n_chips(dark, cream):
    out = ""
    for x, y, r, a in ((30, 32, 6.5, 20), (53, 28, 6, -30), (60, 50, 7, 10), (38, 55, 6.8, -15), (47, 42, 5, 40)):
        d = (f"M{x},{y - r * 1.25} C{x + r * 0.5},{y - r * 0.4} {x + r},{y + r * 0.2} {x + r * 0.8},{y + r * 0.6} "
             f"C{x + r * 0.5},{y + r} {x - r * 0.5},{y + r} {x - r * 0.8},{y + r * 0.6} "
             f"C{x - r},{y + r * 0.2} {x - r * 0.5},{y - r * 0.4} {x},{y - r * 1.25} Z")
        out += path(d, f'fill="{CHOC}" transform="rotate({a} {x} {y})"')
        out += circle(x - r * 0.3, y - r * 0.1, r * 0.22, 'fill="#ffffff" opacity="0.45"')
    return out


def _n_star(dark, cream):
    return (path(rounded_star_d(CX, CY + 2, 22, 10, 5, -90, 0.22), f'fill="{cream}"')
            + path(rounded_star_d(CX, CY + 2, 11, 5, 5, -90, 0.22), f'fill="{dark}" opacity="0.45"'))


def _n_swirl(dark, cream):
    pts = []
    for i in range(0, 200):
        t = i / 199.0
        a = t * math.pi * 4.2
        r = 3 + t * 18
        pts.append((CX + r * math.cos(a), CY + 2 + r * math.sin(a)))
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    return (path(d, f'fill="none" stroke="{dark}" stroke-opacity="0.5" stroke-width="7.5" stroke-linecap="round" transform="translate(0,1.5)"')
            + path(d, f'fill="none" stroke="{cream}" stroke-width="6.5" stroke-linecap="round"'))


def _n_sprinkles(dark, cream):
    cols = ["#ffffff", "#ffe27a", "#ff9ec4", "#ffffff", "#b5f0ff", "#ffffff", "#ffe27a", "#ff9ec4", "#ffffff"]
    spots = ((27, 30, 30), (44, 24, -40), (60, 31, 70), (33, 46, -70), (52, 44, 15), (64, 55, -30),
             (26, 60, 50), (43, 61, -10), (57, 65, 80))
    out = ""
    for (x, y, a), c in zip(spots, cols):
        out += path(f"M{x - 5},{y} L{x + 5},{y}",
                    f'stroke="{c}" stroke-width="5.2" stroke-linecap="round" transform="rotate({a} {x} {y})"')
    return out


def _n_moon(dark, cream):
    d = (f"M{CX + 6},{CY - 19} C{CX - 10},{CY - 20} {CX - 20},{CY - 6} {CX - 18},{CY + 7} "
         f"C{CX - 16},{CY + 20} {CX - 2},{CY + 26} {CX + 12},{CY + 19} "
         f"C{CX - 3},{CY + 18} {CX - 9},{CY + 5} {CX - 6},{CY - 5} "
         f"C{CX - 4},{CY - 13} {CX + 1},{CY - 17} {CX + 6},{CY - 19} Z")
    return (path(d, f'fill="{cream}"')
            + path(rounded_star_d(CX + 13, CY - 6, 7, 3, 4, -90, 0.2), f'fill="{cream}"'))


NIGHT_MOTIFS = {1: _n_heart, 2: _n_chips, 3: _n_star, 4: _n_swirl, 5: _n_sprinkles, 6: _n_moon}


# ------------------------------------------------------------------- tiles

def day_tile(color, motif=None, alpha=1.0, hint=False):
    base = color
    light = shade(base, 0.35)
    dark = shade(base, -0.32)
    rim = shade(base, -0.45)
    defs = (lin("body", [(0, light), (0.5, base), (1, shade(base, -0.08))])
            + lin("gloss", [(0, "#ffffff", 0.75), (1, "#ffffff", 0.05)])
            + blur("sh", 2.2, 0, 1.5)
            + blur("ms", 1.2, 0, 1.5))
    body = ""
    if not hint:
        body += rrect(4, 6, 79, 79, 17, f'fill="#3a1a08" opacity="0.28" filter="url(#sh)"')
    body += rrect(3, 3, 81, 81, 17, f'fill="{rim}"')
    body += rrect(3, 3, 81, 76, 16, 'fill="url(#body)"')
    body += rrect(4.5, 4.5, 78, 73, 15, f'fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.5"')
    body += path("M10,20 C10,11 14,8 22,8 L65,8 C73,8 77,11 77,20 C60,26 30,28 10,31 Z", 'fill="url(#gloss)"')
    if motif:
        body += group(motif(dark, rim), 'opacity="0.35" filter="url(#ms)"')
        body += motif(dark, DAY["cream"])
    attrs = f'opacity="{alpha}"' if alpha < 1 else ""
    if hint:
        body = group(body, 'opacity="0.55"') + rrect(5, 5, 77, 77, 15,
                                                     'fill="none" stroke="#ffffff" stroke-width="4" stroke-dasharray="10 7" stroke-linecap="round"')
    return doc(S, S, group(body, attrs), defs)


def night_tile(color, motif=None, hint=False, plain=False):
    base = color
    light = shade(base, 0.3)
    dark = shade(base, -0.35)
    defs = (lin("dough", [(0, NIGHT["dough_light"]), (0.6, NIGHT["dough"]), (1, NIGHT["dough_dark"])])
            + lin("ice", [(0, light), (0.55, base), (1, shade(base, -0.1))])
            + lin("gloss", [(0, "#ffffff", 0.7), (1, "#ffffff", 0.0)])
            + blur("sh", 2.2, 0, 1.5)
            + blur("ms", 1.0, 0, 1.2))
    body = ""
    if not hint:
        body += rrect(4, 6, 79, 79, 20, 'fill="#000" opacity="0.35" filter="url(#sh)"')
    # Baked cookie with a darker baked edge and a few crumbs.
    body += rrect(3, 3, 81, 81, 20, f'fill="{NIGHT["dough_dark"]}"')
    body += rrect(3, 3, 81, 78, 20, 'fill="url(#dough)"')
    for x, y in ((12, 14), (75, 12), (10, 70), (77, 74), (44, 8), (8, 42), (79, 44)):
        body += circle(x, y, 1.4, f'fill="{NIGHT["dough_dark"]}" opacity="0.7"')
    if not plain:
        # Icing with a wavy edge.
        wave = []
        n = 28
        for i in range(n):
            a = 2 * math.pi * i / n
            # rounded square radius
            c, s = math.cos(a), math.sin(a)
            p = 6.0
            r = 1.0 / ((abs(c) ** p + abs(s) ** p) ** (1.0 / p))
            r *= 31.5 + (1.6 if i % 2 else -0.4)
            wave.append((CX + r * c, CY + r * s))
        d = "M" + " ".join(
            f"Q{wave[i][0]:.2f},{wave[i][1]:.2f} {(wave[i][0] + wave[(i + 1) % n][0]) / 2:.2f},{(wave[i][1] + wave[(i + 1) % n][1]) / 2:.2f}"
            for i in range(n))
        start = ((wave[-1][0] + wave[0][0]) / 2, (wave[-1][1] + wave[0][1]) / 2)
        d = f"M{start[0]:.2f},{start[1]:.2f} " + d[1:] + " Z"
        body += path(d, f'fill="{dark}" transform="translate(0,1.8)"')
        body += path(d, 'fill="url(#ice)"')
        body += path("M16,24 C16,16 20,14 28,14 L59,14 C67,14 71,16 71,24 C55,29 32,31 16,33 Z", 'fill="url(#gloss)"')
        if motif:
            body += group(motif(dark, shade(base, -0.5)), 'opacity="0.3" filter="url(#ms)"')
            body += motif(dark, NIGHT["cream"])
    if hint:
        body = group(body, 'opacity="0.55"') + rrect(5, 5, 77, 77, 18,
                                                     'fill="none" stroke="#ffffff" stroke-width="4" stroke-dasharray="10 7" stroke-linecap="round"')
    return doc(S, S, body, defs)


def day_plain():
    """s00: the empty cell look, drawn translucent as the drop shadow."""
    return day_tile("#d9d4cc")


def night_plain():
    return night_tile(NIGHT_BLOCKS[1], plain=True)


def all_tiles():
    """Yields (relative resource path without extension, svg)."""
    yield "game/icon_day/s00", day_plain()
    yield "game/icon_night/s00", night_plain()
    for c in range(1, 7):
        yield f"game/icon_day/s{c:02d}", day_tile(DAY_BLOCKS[c], DAY_MOTIFS[c])
        yield f"game/icon_day/s_{c:02d}", day_tile(DAY_BLOCKS[c], DAY_MOTIFS[c], hint=True)
        yield f"game/icon_night/s{c:02d}", night_tile(NIGHT_BLOCKS[c], NIGHT_MOTIFS[c])
        yield f"game/icon_night/s_{c:02d}", night_tile(NIGHT_BLOCKS[c], NIGHT_MOTIFS[c], hint=True)

"""Reusable pieces of the interface look: panels, buttons and icons."""

import math

from svgkit import lin, rad, blur, rrect, circle, ellipse, path, group, shade, heart_d, rounded_star_d
from lettering import lettering


def glossy_body(id_, x, y, w, h, r, color, depth=8, shadow=True, shadow_color="#000", shadow_op=0.3):
    """A rounded glossy slab with a darker bottom edge. Returns (defs, body)."""
    top = shade(color, 0.35)
    bot = shade(color, -0.05)
    edge = shade(color, -0.35)
    defs = (lin(f"{id_}f", [(0, top), (0.55, color), (1, bot)])
            + lin(f"{id_}g", [(0, "#ffffff", 0.7), (1, "#ffffff", 0.05)])
            + blur(f"{id_}s", 3, 0, 3))
    body = ""
    if shadow:
        body += rrect(x + 2, y + 4, w - 4, h, r, f'fill="{shadow_color}" opacity="{shadow_op}" filter="url(#{id_}s)"')
    body += rrect(x, y, w, h, r, f'fill="{edge}"')
    body += rrect(x, y, w, h - depth, r, f'fill="url(#{id_}f)"')
    gh = (h - depth) * 0.42
    body += rrect(x + r * 0.45, y + 4, w - r * 0.9, gh, min(r * 0.8, gh / 2), f'fill="url(#{id_}g)"')
    body += rrect(x + 1.5, y + 1.5, w - 3, h - depth - 3, r - 1.5,
                  'fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="2"')
    return defs, body


def pill_button(id_, w, h, color, label, icon=None, text_color="#ffffff"):
    """A wide button with lettering; icon(cx, cy, size, color) draws a leading icon."""
    pad = 8
    defs, body = glossy_body(id_, pad, pad, w - 2 * pad, h - 2 * pad - 2, (h - 2 * pad) / 2 - 2, color)
    outline = shade(color, -0.45)
    tx = w / 2
    maxw = w - 70
    if icon:
        size = (h - 2 * pad) * 0.5
        ix = pad + (h - 2 * pad) * 0.55
        body += icon(ix, h / 2 - 4, size, outline)
        tx = (ix + size * 0.7 + w - pad) / 2
        maxw = w - pad - (ix + size * 0.7) - 24
    d2, b2, _ = lettering(f"{id_}t", label, tx, h / 2 - 4, (h - 2 * pad) * 0.5, "#ffffff", shade(text_color, -0.04),
                          outline, sw=2.8, outline_w=1.3, shadow=0.25, max_width=maxw)
    return defs + d2, body + b2


def round_button(id_, d, color, icon, margin=8):
    r = (d - 2 * margin) / 2
    defs, body = glossy_body(id_, margin, margin, d - 2 * margin, d - 2 * margin - 2, r, color, depth=7)
    outline = shade(color, -0.45)
    body += icon(d / 2, d / 2 - 4, r * 1.05, outline)
    return defs, body


def panel(id_, x, y, w, h, face, rim, edge, r=44, shadow_op=0.35):
    """A dialog panel: thick rim, lighter face, soft shadow."""
    defs = (lin(f"{id_}r", [(0, shade(rim, 0.25)), (1, shade(rim, -0.15))])
            + lin(f"{id_}f", [(0, shade(face, 0.12)), (1, shade(face, -0.04))])
            + blur(f"{id_}s", 8, 0, 8))
    body = rrect(x + 4, y + 10, w - 8, h - 6, r, f'fill="#000" opacity="{shadow_op}" filter="url(#{id_}s)"')
    body += rrect(x, y, w, h, r, f'fill="{edge}"')
    body += rrect(x, y, w, h - 10, r, f'fill="url(#{id_}r)"')
    body += rrect(x + 3, y + 3, w - 6, h - 16, r - 3, 'fill="none" stroke="#ffffff" stroke-opacity="0.4" stroke-width="3"')
    body += rrect(x + 22, y + 22, w - 44, h - 54, r - 18, f'fill="{shade(face, -0.2)}"')
    body += rrect(x + 22, y + 25, w - 44, h - 57, r - 18, f'fill="url(#{id_}f)"')
    return defs, body


def ribbon(id_, cx, cy, w, h, color, label, text_top="#ffffff", text_bottom="#fff1c9"):
    """A title ribbon with folded tails and lettering."""
    dark = shade(color, -0.35)
    tail = shade(color, -0.2)
    x0, x1 = cx - w / 2, cx + w / 2
    defs = (lin(f"{id_}f", [(0, shade(color, 0.3)), (0.6, color), (1, shade(color, -0.1))])
            + blur(f"{id_}s", 3, 0, 4))
    t = h * 0.55
    body = ""
    for sgn in (-1, 1):
        ex = x0 if sgn < 0 else x1
        d = (f"M{ex - sgn * 10},{cy - h / 2 + 18} L{ex + sgn * t},{cy - h / 2 + 18} L{ex + sgn * t * 0.55},{cy + 18} "
             f"L{ex + sgn * t},{cy + h / 2 + 18} L{ex - sgn * 10},{cy + h / 2 + 18} Z")
        body += path(d, f'fill="{tail}" stroke="{dark}" stroke-width="3" stroke-linejoin="round"')
        body += path(f"M{ex - sgn * 10},{cy + h / 2} L{ex + sgn * 22},{cy + h / 2 + 18} L{ex - sgn * 10},{cy + h / 2 + 18} Z",
                     f'fill="{dark}"')
    band = (f"M{x0},{cy - h / 2} Q{cx},{cy - h / 2 - 14} {x1},{cy - h / 2} L{x1},{cy + h / 2} "
            f"Q{cx},{cy + h / 2 - 14} {x0},{cy + h / 2} Z")
    body += path(band, f'fill="#000" opacity="0.25" filter="url(#{id_}s)"')
    body += path(band, f'fill="url(#{id_}f)" stroke="{dark}" stroke-width="3" stroke-linejoin="round"')
    body += path(f"M{x0 + 8},{cy - h / 2 + 8} Q{cx},{cy - h / 2 - 5} {x1 - 8},{cy - h / 2 + 8}",
                 'fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3" stroke-linecap="round"')
    d2, b2, _ = lettering(f"{id_}t", label, cx, cy - 6, h * 0.62, text_top, text_bottom, dark,
                          sw=2.8, outline_w=1.3, shadow=0.3, max_width=w - 40)
    return defs + d2, body + b2


# -------------------------------------------------------------------- icons
# Each icon(cx, cy, s, outline) draws a white icon about 2s wide with an outline.

def _w(d, outline, sw=5):
    return (path(d, f'fill="none" stroke="{outline}" stroke-width="{sw * 2 + 5}" stroke-linecap="round" stroke-linejoin="round"')
            + path(d, f'fill="none" stroke="#ffffff" stroke-width="{sw * 2}" stroke-linecap="round" stroke-linejoin="round"'))


def _fill(d, outline, ow=5):
    return path(d, f'fill="#ffffff" stroke="{outline}" stroke-width="{ow}" stroke-linejoin="round"')


def icon_pause(cx, cy, s, o):
    return _w(f"M{cx - s * 0.32},{cy - s * 0.45} L{cx - s * 0.32},{cy + s * 0.45} M{cx + s * 0.32},{cy - s * 0.45} L{cx + s * 0.32},{cy + s * 0.45}", o, s * 0.14)


def icon_play(cx, cy, s, o):
    d = f"M{cx - s * 0.35},{cy - s * 0.55} L{cx + s * 0.6},{cy} L{cx - s * 0.35},{cy + s * 0.55} Z"
    return path(d, f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.12}" stroke-linejoin="round"') + \
        path(d, f'fill="#ffffff" stroke="#ffffff" stroke-width="{max(1.0, s * 0.12 - 5)}" stroke-linejoin="round"')


def icon_restart(cx, cy, s, o):
    """Circular arrow: an arc turning clockwise with its head at the upper left, pointing up."""
    r = s * 0.46
    t0, t1 = math.radians(-60), math.radians(205)
    x0, y0 = cx + r * math.cos(t0), cy + r * math.sin(t0)
    x1, y1 = cx + r * math.cos(t1), cy + r * math.sin(t1)
    out = _w(f"M{x0:.1f},{y0:.1f} A{r:.1f},{r:.1f} 0 1 1 {x1:.1f},{y1:.1f}", o, s * 0.11)
    tx, ty = -math.sin(t1), math.cos(t1)
    nx, ny = math.cos(t1), math.sin(t1)
    L, Wd = s * 0.36, s * 0.3
    tip = (x1 + tx * L, y1 + ty * L)
    b1 = (x1 + nx * Wd, y1 + ny * Wd)
    b2 = (x1 - nx * Wd, y1 - ny * Wd)
    d = f"M{tip[0]:.1f},{tip[1]:.1f} L{b1[0]:.1f},{b1[1]:.1f} L{b2[0]:.1f},{b2[1]:.1f} Z"
    out += path(d, f'fill="{o}" stroke="{o}" stroke-width="{s * 0.16:.1f}" stroke-linejoin="round"')
    out += path(d, 'fill="#ffffff" stroke="#ffffff" stroke-width="{:.1f}" stroke-linejoin="round"'.format(s * 0.04))
    return out


def icon_speaker(cx, cy, s, o, on=True):
    body = (f"M{cx - s * 0.7},{cy - s * 0.22} L{cx - s * 0.38},{cy - s * 0.22} L{cx - s * 0.02},{cy - s * 0.55} "
            f"L{cx - s * 0.02},{cy + s * 0.55} L{cx - s * 0.38},{cy + s * 0.22} L{cx - s * 0.7},{cy + s * 0.22} Z")
    out = path(body, f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.14}" stroke-linejoin="round"')
    out += path(body, 'fill="#ffffff"')
    if on:
        out += _w(f"M{cx + s * 0.22},{cy - s * 0.25} Q{cx + s * 0.4},{cy} {cx + s * 0.22},{cy + s * 0.25}", o, s * 0.08)
        out += _w(f"M{cx + s * 0.42},{cy - s * 0.5} Q{cx + s * 0.78},{cy} {cx + s * 0.42},{cy + s * 0.5}", o, s * 0.08)
    else:
        out += _w(f"M{cx + s * 0.25},{cy - s * 0.3} L{cx + s * 0.75},{cy + s * 0.3} M{cx + s * 0.75},{cy - s * 0.3} L{cx + s * 0.25},{cy + s * 0.3}", o, s * 0.08)
    return out


def icon_note(cx, cy, s, o, on=True):
    stems = f"M{cx - s * 0.2},{cy + s * 0.35} L{cx - s * 0.2},{cy - s * 0.5} L{cx + s * 0.5},{cy - s * 0.65} L{cx + s * 0.5},{cy + s * 0.2}"
    out = _w(stems, o, s * 0.09)
    for x, y in ((cx - s * 0.38, cy + s * 0.4), (cx + s * 0.32, cy + s * 0.25)):
        out += ellipse(x, y, s * 0.24, s * 0.18, f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.1}" transform="rotate(-20 {x} {y})"')
        out += ellipse(x, y, s * 0.24, s * 0.18, f'fill="#ffffff" transform="rotate(-20 {x} {y})"')
    if not on:
        out += path(f"M{cx - s * 0.7},{cy - s * 0.7} L{cx + s * 0.7},{cy + s * 0.7}",
                    f'stroke="{o}" stroke-width="{s * 0.3}" stroke-linecap="round"')
        out += path(f"M{cx - s * 0.7},{cy - s * 0.7} L{cx + s * 0.7},{cy + s * 0.7}",
                    'stroke="#ff5a5a" stroke-width="{:.1f}" stroke-linecap="round"'.format(s * 0.16))
    return out


def icon_heart(cx, cy, s, o):
    return _fill(heart_d(cx, cy + s * 0.05, s * 0.62), o, s * 0.12) + \
        ellipse(cx - s * 0.3, cy - s * 0.2, s * 0.12, s * 0.08, f'fill="{o}" opacity="0.25"')


def icon_share(cx, cy, s, o):
    pts = [(cx + s * 0.42, cy - s * 0.45), (cx - s * 0.42, cy), (cx + s * 0.42, cy + s * 0.45)]
    d = f"M{pts[0][0]},{pts[0][1]} L{pts[1][0]},{pts[1][1]} L{pts[2][0]},{pts[2][1]}"
    out = _w(d, o, s * 0.07)
    for x, y in pts:
        out += circle(x, y, s * 0.22, f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.1}"')
    return out


def icon_trophy(cx, cy, s, o):
    cup = (f"M{cx - s * 0.45},{cy - s * 0.6} L{cx + s * 0.45},{cy - s * 0.6} L{cx + s * 0.4},{cy - s * 0.1} "
           f"C{cx + s * 0.35},{cy + s * 0.15} {cx + s * 0.15},{cy + s * 0.22} {cx},{cy + s * 0.22} "
           f"C{cx - s * 0.15},{cy + s * 0.22} {cx - s * 0.35},{cy + s * 0.15} {cx - s * 0.4},{cy - s * 0.1} Z")
    handles = (f"M{cx - s * 0.44},{cy - s * 0.45} C{cx - s * 0.8},{cy - s * 0.45} {cx - s * 0.75},{cy - s * 0.02} {cx - s * 0.36},{cy - s * 0.02} "
               f"M{cx + s * 0.44},{cy - s * 0.45} C{cx + s * 0.8},{cy - s * 0.45} {cx + s * 0.75},{cy - s * 0.02} {cx + s * 0.36},{cy - s * 0.02}")
    base = f"M{cx},{cy + s * 0.2} L{cx},{cy + s * 0.45} M{cx - s * 0.32},{cy + s * 0.55} L{cx + s * 0.32},{cy + s * 0.55}"
    return _w(handles + " " + base, o, s * 0.08) + _fill(cup, o, s * 0.1) + \
        path(rounded_star_d(cx, cy - s * 0.22, s * 0.2, s * 0.09, 5, -90, 0.2), f'fill="{o}" opacity="0.45"')


def icon_palette(cx, cy, s, o):
    d = (f"M{cx},{cy - s * 0.62} C{cx + s * 0.5},{cy - s * 0.62} {cx + s * 0.72},{cy - s * 0.25} {cx + s * 0.66},{cy + s * 0.08} "
         f"C{cx + s * 0.6},{cy + s * 0.4} {cx + s * 0.25},{cy + s * 0.2} {cx + s * 0.18},{cy + s * 0.4} "
         f"C{cx + s * 0.1},{cy + s * 0.62} {cx - s * 0.05},{cy + s * 0.62} {cx - s * 0.25},{cy + s * 0.56} "
         f"C{cx - s * 0.62},{cy + s * 0.45} {cx - s * 0.7},{cy + s * 0.05} {cx - s * 0.62},{cy - s * 0.2} "
         f"C{cx - s * 0.52},{cy - s * 0.5} {cx - s * 0.3},{cy - s * 0.62} {cx},{cy - s * 0.62} Z")
    out = _fill(d, o, s * 0.12)
    for (fx, fy), c in zip(((-0.35, -0.05), (-0.1, -0.35), (0.28, -0.3), (-0.2, 0.3)),
                           ("#ff5a5a", "#ffcf3a", "#44b4ff", "#6cd04a")):
        out += circle(cx + fx * s, cy + fy * s, s * 0.12, f'fill="{c}"')
    return out


def icon_back(cx, cy, s, o):
    d = f"M{cx + s * 0.45},{cy} L{cx - s * 0.45},{cy} M{cx - s * 0.05},{cy - s * 0.42} L{cx - s * 0.48},{cy} L{cx - s * 0.05},{cy + s * 0.42}"
    return _w(d, o, s * 0.13)


def icon_check(cx, cy, s, o):
    return _w(f"M{cx - s * 0.45},{cy} L{cx - s * 0.12},{cy + s * 0.35} L{cx + s * 0.5},{cy - s * 0.35}", o, s * 0.14)


def icon_crown(cx, cy, s, fill="#ffd23a", o="#8a4a0a"):
    d = (f"M{cx - s * 0.7},{cy + s * 0.45} L{cx - s * 0.8},{cy - s * 0.35} L{cx - s * 0.35},{cy + s * 0.02} "
         f"L{cx},{cy - s * 0.55} L{cx + s * 0.35},{cy + s * 0.02} L{cx + s * 0.8},{cy - s * 0.35} L{cx + s * 0.7},{cy + s * 0.45} Z")
    out = path(d, f'fill="{fill}" stroke="{o}" stroke-width="{s * 0.12}" stroke-linejoin="round"')
    out += rrect(cx - s * 0.7, cy + s * 0.3, s * 1.4, s * 0.22, s * 0.08, f'fill="{shade(fill, -0.15)}" stroke="{o}" stroke-width="{s * 0.08}"')
    for x in (-0.8, 0, 0.8):
        yy = -0.35 if x else -0.55
        out += circle(cx + x * s, cy + yy * s - s * 0.05, s * 0.11, f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.06}"')
    return out


def icon_lock(cx, cy, s, o):
    shackle = f"M{cx - s * 0.32},{cy - s * 0.05} L{cx - s * 0.32},{cy - s * 0.3} A{s * 0.32},{s * 0.32} 0 0 1 {cx + s * 0.32},{cy - s * 0.3} L{cx + s * 0.32},{cy - s * 0.05}"
    return _w(shackle, o, s * 0.1) + rrect(cx - s * 0.55, cy - s * 0.1, s * 1.1, s * 0.8, s * 0.16,
                                           f'fill="#ffffff" stroke="{o}" stroke-width="{s * 0.1}"') + \
        circle(cx, cy + s * 0.25, s * 0.1, f'fill="{o}"')

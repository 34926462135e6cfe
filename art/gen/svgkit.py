"""Small helpers for writing SVG text by hand.

Every picture is a function that returns one SVG document string. Ids inside a
document only need to be unique within it, so helpers take an explicit id.
"""

import colorsys
import math


def hex_to_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_to_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v * 255))) for v in rgb)


def shade(c, light=0.0, sat=0.0):
    """Shift lightness (and saturation) of a colour in HLS space, -1..1."""
    h, l, s = colorsys.rgb_to_hls(*hex_to_rgb(c))
    l = l + (1 - l) * light if light > 0 else l * (1 + light)
    s = s + (1 - s) * sat if sat > 0 else s * (1 + sat)
    return rgb_to_hex(colorsys.hls_to_rgb(h, max(0, min(1, l)), max(0, min(1, s))))


def mix(a, b, t):
    ra, rb = hex_to_rgb(a), hex_to_rgb(b)
    return rgb_to_hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def doc(w, h, body, defs=""):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        f"<defs>{defs}</defs>\n{body}\n</svg>\n"
    )


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1, user=None):
    """Linear gradient; stops are (offset, colour[, opacity])."""
    units = ""
    if user:
        units = ' gradientUnits="userSpaceOnUse"'
        x1, y1, x2, y2 = user
    s = "".join(_stop(*st) for st in stops)
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{units}>{s}</linearGradient>'


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    s = "".join(_stop(*st) for st in stops)
    return (f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}" fx="{fx}" fy="{fy}"{units}>'
            f"{s}</radialGradient>")


def _stop(off, col, op=1.0):
    return f'<stop offset="{off}" stop-color="{col}" stop-opacity="{op}"/>'


def blur(id_, sd, dx=0, dy=0, margin=0.3):
    m = margin
    off = f'<feOffset dx="{dx}" dy="{dy}"/>' if (dx or dy) else ""
    return (f'<filter id="{id_}" x="{-m}" y="{-m}" width="{1 + 2 * m}" height="{1 + 2 * m}">'
            f'<feGaussianBlur stdDeviation="{sd}"/>{off}</filter>')


def rrect(x, y, w, h, r, attrs=""):
    return f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="{r:.2f}" ry="{r:.2f}" {attrs}/>'


def circle(cx, cy, r, attrs=""):
    return f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="{r:.2f}" {attrs}/>'


def ellipse(cx, cy, rx, ry, attrs=""):
    return f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}" {attrs}/>'


def path(d, attrs=""):
    return f'<path d="{d}" {attrs}/>'


def group(body, attrs=""):
    return f"<g {attrs}>{body}</g>"


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly_d(pts, close=True):
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    return d + (" Z" if close else "")


def rounded_star_d(cx, cy, r_out, r_in, n=5, rot=-90, round_=0.35):
    """A star with softened points: quadratic corners between edge midpoints."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    m = len(pts)
    d = []
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_, p1[1] + (p0[1] - p1[1]) * round_)
        b = (p1[0] + (p2[0] - p1[0]) * round_, p1[1] + (p2[1] - p1[1]) * round_)
        d.append(("M" if i == 0 else "L") + f"{a[0]:.2f},{a[1]:.2f} Q{p1[0]:.2f},{p1[1]:.2f} {b[0]:.2f},{b[1]:.2f}")
    return " ".join(d) + " Z"


def heart_d(cx, cy, s):
    """Heart of about 2s wide, centred on (cx, cy)."""
    return (f"M{cx:.2f},{cy + s * 0.95:.2f} "
            f"C{cx - s * 0.2:.2f},{cy + s * 0.75:.2f} {cx - s * 1.05:.2f},{cy + s * 0.2:.2f} {cx - s * 1.0:.2f},{cy - s * 0.35:.2f} "
            f"C{cx - s * 0.95:.2f},{cy - s * 0.95:.2f} {cx - s * 0.2:.2f},{cy - s * 1.05:.2f} {cx:.2f},{cy - s * 0.45:.2f} "
            f"C{cx + s * 0.2:.2f},{cy - s * 1.05:.2f} {cx + s * 0.95:.2f},{cy - s * 0.95:.2f} {cx + s * 1.0:.2f},{cy - s * 0.35:.2f} "
            f"C{cx + s * 1.05:.2f},{cy + s * 0.2:.2f} {cx + s * 0.2:.2f},{cy + s * 0.75:.2f} {cx:.2f},{cy + s * 0.95:.2f} Z")


def embed(svg, x, y, w, h, prefix, attrs=""):
    """Places a whole SVG document inside another one, ids made unique."""
    import re
    svg = svg.replace('id="', f'id="{prefix}').replace("url(#", f"url(#{prefix}")
    m = re.search(r'viewBox="([^"]+)"', svg)
    vb = m.group(1)
    inner = svg[svg.index(">", svg.index("<svg")) + 1:svg.rindex("</svg>")]
    return (f'<svg x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" viewBox="{vb}" {attrs}>'
            f"{inner}</svg>")

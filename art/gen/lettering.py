"""A rounded stroke alphabet for banners and buttons.

Letters are centre lines on a grid 10 units tall; they are drawn with thick
round-capped strokes, so the lettering is pure vector and needs no font file.
Each entry is (advance width, path data).
"""

from svgkit import lin, blur

_C = "M5.8,1.6 C4.9,0.4 4,0 3,0 C1,0 0,2.5 0,5 C0,7.5 1,10 3,10 C4,10 4.9,9.6 5.8,8.4"
_G = "M5.8,1.6 C4.9,0.4 4,0 3,0 C1,0 0,2.5 0,5 C0,7.5 1,10 3,10 C4.6,10 6,9 6,7.2 L6,5.6 L3.6,5.6"
_P = "M0,10 L0,0 L3,0 C5,0 6,1.3 6,3 C6,4.7 5,6 3,6 L0,6"

GLYPHS = {
    "A": (6.4, "M0,10 L3.2,0 L6.4,10 M1.3,6.6 L5.1,6.6"),
    "B": (6, "M0,5 L3.2,5 C5,5 6,6 6,7.5 C6,9 5,10 3.2,10 L0,10 L0,0 L2.9,0 C4.6,0 5.5,1 5.5,2.5 C5.5,4 4.6,5 2.9,5"),
    "C": (5.8, _C),
    "D": (6, "M0,0 L0,10 L2.4,10 C5,10 6,7.6 6,5 C6,2.4 5,0 2.4,0 Z"),
    "E": (5.4, "M5.4,0 L0,0 L0,10 L5.4,10 M0,5 L4.4,5"),
    "F": (5.4, "M5.4,0 L0,0 L0,10 M0,5 L4.4,5"),
    "G": (6, _G),
    "H": (6, "M0,0 L0,10 M6,0 L6,10 M0,5 L6,5"),
    "I": (0, "M0,0 L0,10"),
    "J": (4.5, "M4.5,0 L4.5,7 C4.5,9 3.5,10 2.2,10 C1,10 0.2,9.3 0,8.2"),
    "K": (5.8, "M0,0 L0,10 M5.6,0 L0.4,6 M2.2,4.1 L5.8,10"),
    "L": (5, "M0,0 L0,10 L5,10"),
    "M": (7.6, "M0,10 L0,0 L3.8,6.4 L7.6,0 L7.6,10"),
    "N": (6.2, "M0,10 L0,0 L6.2,10 L6.2,0"),
    "O": (6.6, "M3.3,0 C5.3,0 6.6,2.3 6.6,5 C6.6,7.7 5.3,10 3.3,10 C1.3,10 0,7.7 0,5 C0,2.3 1.3,0 3.3,0 Z"),
    "P": (6, _P),
    "Q": (6.6, "M3.3,0 C5.3,0 6.6,2.3 6.6,5 C6.6,7.7 5.3,10 3.3,10 C1.3,10 0,7.7 0,5 C0,2.3 1.3,0 3.3,0 Z M4.2,7.4 L6.6,10"),
    "R": (6, _P + " M3,6 L6,10"),
    "S": (5.8, "M5.5,1.6 C4.8,0.5 3.9,0 2.9,0 C1.3,0 0.3,1.1 0.3,2.6 C0.3,5.7 5.8,4.3 5.8,7.4 C5.8,9 4.5,10 2.9,10 C1.8,10 0.8,9.5 0,8.4"),
    "T": (6, "M0,0 L6,0 M3,0 L3,10"),
    "U": (6, "M0,0 L0,6.6 C0,8.8 1.3,10 3,10 C4.7,10 6,8.8 6,6.6 L6,0"),
    "V": (6.4, "M0,0 L3.2,10 L6.4,0"),
    "W": (8.6, "M0,0 L2.1,10 L4.3,2.8 L6.5,10 L8.6,0"),
    "X": (6, "M0,0 L6,10 M6,0 L0,10"),
    "Y": (6, "M0,0 L3,5 L6,0 M3,5 L3,10"),
    "Z": (6, "M0,0 L6,0 L0,10 L6,10"),
    "!": (0, "M0,0 L0,6.2 M0,9.7 L0,9.8"),
    "'": (0, "M0,0 L0,2.5"),
    " ": (1.8, ""),
    "0": (6, "M3,0 C5,0 6,2.3 6,5 C6,7.7 5,10 3,10 C1,10 0,7.7 0,5 C0,2.3 1,0 3,0 Z"),
    "1": (2.6, "M0,2 L2.6,0 L2.6,10"),
    "2": (5.8, "M0.2,2.2 C0.8,0.7 1.9,0 3,0 C4.7,0 5.7,1.2 5.7,2.8 C5.7,5.3 0,7.5 0,10 L5.8,10"),
    "3": (5.6, "M0.3,1.4 C1,0.4 1.9,0 2.9,0 C4.5,0 5.4,1 5.4,2.5 C5.4,4 4.3,4.9 2.6,4.9 C4.5,4.9 5.6,5.9 5.6,7.4 C5.6,9 4.4,10 2.8,10 C1.7,10 0.7,9.6 0,8.6"),
}


def word_width(text, sw):
    """Width in grid units of a word drawn with stroke width sw (units)."""
    w = 0.0
    n = 0
    for ch in text:
        adv, _ = GLYPHS[ch]
        w += adv
        n += 1
    gap = sw * 1.4
    return w + gap * (n - 1) + sw


def word_paths(text, sw):
    """Path data of the whole word, x from sw/2, y 0..10."""
    x = sw / 2
    gap = sw * 1.4
    parts = []
    for ch in text:
        adv, d = GLYPHS[ch]
        if d:
            parts.append(f'<path d="{d}" transform="translate({x:.3f},0)"/>')
        x += adv + gap
    return "".join(parts)


def lettering(id_, text, cx, cy, height, fill_top, fill_bottom, outline, sw=2.5,
              outline_w=1.5, shadow=0.35, max_width=None, skew=0.0, rotate=0.0, shine=True, halo=None, halo_w=1.2):
    """Bubbly lettering centred on (cx, cy). Returns (defs, body, drawn_width)."""
    ww = word_width(text, sw)
    extra = 2 * outline_w + (2 * halo_w if halo else 0)
    scale = height / (10 + sw + extra)
    if max_width and (ww + extra) * scale > max_width:
        scale = max_width / (ww + extra)
    glyphs = word_paths(text, sw)
    grad = lin(f"{id_}g", [(0, fill_top), (0.55, fill_top), (0.56, fill_bottom), (1, fill_bottom)],
               user=(0, -sw / 2, 0, 10 + sw / 2))
    shine_grad = lin(f"{id_}s", [(0, "#ffffff", 0.9), (1, "#ffffff", 0.0)], user=(0, -sw / 2, 0, 5))
    defs = grad + shine_grad + blur(f"{id_}b", 0.6, 0, 0, 0.4)
    tf = (f"translate({cx:.2f},{cy:.2f}) rotate({rotate}) skewX({skew}) scale({scale:.4f}) "
          f"translate({-ww / 2:.3f},-5)")
    common = 'fill="none" stroke-linecap="round" stroke-linejoin="round"'
    body = f'<g transform="{tf}">'
    if shadow:
        body += (f'<g {common} stroke="#000" stroke-opacity="{shadow}" stroke-width="{sw + extra + 0.6}" '
                 f'transform="translate(0,1.1)" filter="url(#{id_}b)">{glyphs}</g>')
    if halo:
        body += f'<g {common} stroke="{halo}" stroke-width="{sw + 2 * outline_w + 2 * halo_w}">{glyphs}</g>'
    body += f'<g {common} stroke="{outline}" stroke-width="{sw + 2 * outline_w}">{glyphs}</g>'
    body += f'<g {common} stroke="url(#{id_}g)" stroke-width="{sw}">{glyphs}</g>'
    if shine:
        body += (f'<g {common} stroke="url(#{id_}s)" stroke-width="{sw * 0.32}" '
                 f'transform="translate({-sw * 0.12:.3f},{-sw * 0.14:.3f})">{glyphs}</g>')
    body += "</g>"
    return defs, body, ww * scale

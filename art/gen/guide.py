"""The tutorial guide of stages 1 and 2: the touch circle, the pointing hand, the
glow on the target line and the two alpha masks the spotlight cuts its holes with.

Stage 1 drops an upright five-long bar, stage 2 a lying one; the game turns the
target pictures 90 degrees for stage 2, so they are drawn upright."""

from svgkit import doc, lin, rad, blur, rrect, circle, path, group

CELL = 87
LINE = 5 * CELL        # the five-block line at board scale
MARGIN = 20            # the glow and the hole reach this far past the line


def touch_circle():
    s = 140
    c = s / 2
    defs = rad("g", [(0, "#ffffff", 0.55), (0.55, "#ffffff", 0.35), (0.72, "#ffffff", 0.9), (0.82, "#fff3b0", 0.7),
                     (1, "#ffe27a", 0)])
    return doc(s, s, circle(c, c, c, 'fill="url(#g)"') + circle(c, c, c * 0.62, 'fill="none" stroke="#ffffff" stroke-width="5"'),
               defs)


def target_glow():
    """Upright: 167 x 515, the line with 20 points all round plus room for the glow."""
    w, h = CELL + 2 * MARGIN + 40, LINE + 2 * MARGIN + 40
    defs = blur("b", 9, 0, 0, 0.3) + lin("f", [(0, "#fff7b0", 0.28), (1, "#ffd23a", 0.16)])
    body = rrect(20, 20, w - 40, h - 40, 26, 'fill="none" stroke="#ffe27a" stroke-width="16" filter="url(#b)"')
    body += rrect(20, 20, w - 40, h - 40, 26,
                  'fill="url(#f)" stroke="#ffffff" stroke-width="6" stroke-dasharray="18 12" stroke-linecap="round"')
    return doc(w, h, body, defs)


def piece_hole():
    """Alpha mask of the tutorial piece: 5 x 5 cells at piece scale, standing on its bottom edge."""
    w, h = 5 * CELL + 70, 5 * CELL + 50
    defs = blur("b", 10, 0, 0, 0.2)
    return doc(w, h, rrect(30, 22, w - 60, h - 40, 60, 'fill="#ffffff" filter="url(#b)"'), defs)


def target_hole():
    """Upright: 157 x 505, a soft-edged window 15 points past the glow's dashes."""
    w, h = CELL + 2 * MARGIN + 30, LINE + 2 * MARGIN + 30
    defs = blur("b", 6, 0, 0, 0.2)
    return doc(w, h, rrect(18, 18, w - 36, h - 36, 28, 'fill="#ffffff" filter="url(#b)"'), defs)


def tap_finger():
    """A friendly cartoon hand; the fingertip is at the top-left corner."""
    w, h = 160, 190
    edge = "#8a4a2a"
    defs = lin("sk", [(0, "#fff0e0"), (1, "#ffc89e")]) + blur("sh", 3, 3, 4)
    hand = ("M22,14 C28,6 40,8 44,18 L70,78 C72,70 80,66 88,70 C92,64 101,62 108,68 C113,63 123,63 128,71 "
            "L146,112 C156,136 150,160 130,172 C112,183 86,184 70,172 L36,140 C28,132 30,122 38,118 "
            "C44,115 50,117 56,122 L64,128 L18,34 C14,26 16,19 22,14 Z")
    body = path(hand, 'fill="#000" opacity="0.25" filter="url(#sh)"')
    body += path(hand, f'fill="url(#sk)" stroke="{edge}" stroke-width="5" stroke-linejoin="round"')
    for d in ("M70,78 L82,104", "M88,70 L100,98", "M108,68 L118,94"):
        body += path(d, f'stroke="{edge}" stroke-width="4" stroke-linecap="round" fill="none"')
    body += path("M26,20 C30,16 36,17 38,22 L36,28 C33,24 29,23 26,26 Z", 'fill="#ffffff" opacity="0.8"')
    body += path("M40,150 C60,168 90,176 118,168",
                 'stroke="#ffffff" stroke-opacity="0.4" stroke-width="5" fill="none" stroke-linecap="round"')
    return doc(w, h, group(body, 'transform="translate(-8,-6)"'), defs)


def all_svgs():
    c = "game/icon_common/"
    yield c + "masker_novice_01", touch_circle()
    yield c + "masker_novice_02", target_glow()
    yield c + "masker_novice_03", piece_hole()
    yield c + "masker_novice_04", target_hole()
    yield c + "item_tapfinger", tap_finger()

"""Review mock-ups: the play scene and the dialogs assembled from the pictures.

They show how the pieces fit on the 768 x 1363 design screen; the game itself
lays them out from its scene files. Written to art/mock/*.svg.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svgkit import doc, embed, rrect  # noqa: E402
from palette import DAY_BLOCKS, NIGHT_BLOCKS  # noqa: E402
import tiles  # noqa: E402
import board  # noqa: E402
import layout  # noqa: E402
import ui  # noqa: E402
import common  # noqa: E402
import guide  # noqa: E402

W, H = 768, 1363
BOARD = ["........", "..3.....", ".33..1..", "..4..11.", "..44.5..", "2.6655..", "226655.1", "22.2.111"]
PIECES = [["11", "1."], ["555"], ["3", "3", "3"]]


def _size(svg):
    import re
    m = re.search(r'width="([\d.]+)" height="([\d.]+)"', svg)
    return float(m.group(1)), float(m.group(2))


def place(svg, x, y, prefix, scale=1.0, anchor=(0, 0)):
    w, h = _size(svg)
    return embed(svg, x - anchor[0] * w * scale, y - anchor[1] * h * scale, w * scale, h * scale, prefix)


def text(x, y, s, size, color, stroke="none"):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
            f'fill="{color}" stroke="{stroke}" stroke-width="2" paint-order="stroke" text-anchor="middle">{s}</text>')


def play(night):
    out = ""
    bar_h = 210
    counter_h = layout.COUNTER_H
    if night:
        out += place(layout.night_bg(), 0, -150, "bg")
    else:
        out += place(layout.day_bg(), 0, -150, "bg")
        out += place(layout.counter(layout.BAR_W, counter_h), W / 2, H - counter_h, "c", anchor=(0.5, 0))
        out += place(layout.day_shelf(), W / 2, H - 30, "sh", anchor=(0.5, 1))
    if night:
        out += place(layout.night_sill(layout.BAR_W), W / 2, H - 140, "c", anchor=(0.5, 1))
    by = (bar_h + H - counter_h) / 2
    m = board.map_night() if night else board.map_day()
    out += place(m, W / 2, by, "m", anchor=(0.5, 0.5))
    x0, y0 = W / 2 - 348, by - 348
    tile = tiles.night_tile if night else tiles.day_tile
    blocks = NIGHT_BLOCKS if night else DAY_BLOCKS
    motifs = tiles.NIGHT_MOTIFS if night else tiles.DAY_MOTIFS
    for y, row in enumerate(BOARD):
        for x, ch in enumerate(row):
            if ch != ".":
                c = int(ch)
                out += place(tile(blocks[c], motifs[c]), x0 + x * 87, y0 + y * 87, f"t{x}{y}")
    # Tray: pieces at 45 % standing on the shelf.
    stand = H - 140 - 30 if night else H - 30 - 40
    for i, shape in enumerate(PIECES):
        cx = W * (i + 1) / 4
        s = 87 * 0.45
        ph = len(shape) * s
        pw = len(shape[0]) * s
        for yy, row in enumerate(shape):
            for xx, ch in enumerate(row):
                if ch != ".":
                    c = int(ch)
                    out += place(tile(blocks[c], motifs[c]), cx - pw / 2 + xx * s, stand - ph + yy * s, f"p{i}{xx}{yy}", 0.45)
    if night:
        out += place(layout.night_bar(), W / 2, 0, "bar", anchor=(0.5, 0))
        out += place(ui.round_btn(ui.LOOKS["night"]["pause"], ui.kit.icon_pause, 104), 700, 68, "pz", anchor=(0.5, 0.5))
        out += text(384, 145, "1280", 54, "#ffe6a8")
        out += text(132, 80, "2450", 30, "#ffe6a8")
    else:
        out += place(layout.day_bar(), W / 2, 0, "bar", anchor=(0.5, 0))
        out += place(ui.round_btn(ui.LOOKS["day"]["pause"], ui.kit.icon_pause, 104), 700, 150, "pz", anchor=(0.5, 0.5))
        out += text(384, 168, "1280", 54, "#7a3a16")
        out += text(132, 161, "2450", 30, "#7a3a16")
    return out


def over(night):
    L = ui.LOOKS["night" if night else "day"]
    out = play(night) + f'<rect width="{W}" height="{H}" fill="#000" opacity="0.55"/>'
    cy = H / 2
    out += place(ui.dialog_panel(L, 660, 960, "GAME OVER"), W / 2, cy, "op", anchor=(0.5, 0.5))
    out += place(ui.plate(L, 420, 110, "BEST", crown=True), W / 2, cy - 260, "bp", anchor=(0.5, 0.5))
    out += place(ui.plate(L, 460, 190, "SCORE"), W / 2, cy - 90, "sp", anchor=(0.5, 0.5))
    col = L["caption"]
    out += text(W / 2 + 70, cy - 248, "2450", 40, col)
    out += text(W / 2, cy - 48, "2610", 84, col)
    out += place(ui.new_record_badge(night), W / 2 + 230, cy - 190, "nr", 0.75, anchor=(0.5, 0.5))
    out += place(ui.pill(L["continue"], "CONTINUE", ui.kit.icon_play, 460, 130), W / 2, cy + 110, "bc", anchor=(0.5, 0.5))
    for i, (k, ic) in enumerate((("like", ui.kit.icon_heart), ("share", ui.kit.icon_share), ("rank", ui.kit.icon_trophy))):
        out += place(ui.round_btn(L[k], ic), W / 2 + (i - 1) * 160, cy + 270, f"r{i}", anchor=(0.5, 0.5))
    return out


def pause(night):
    L = ui.LOOKS["night" if night else "day"]
    out = play(night) + f'<rect width="{W}" height="{H}" fill="#000" opacity="0.55"/>'
    cy = H / 2
    out += place(ui.dialog_panel(L, 620, 780, "PAUSED"), W / 2, cy, "pp", anchor=(0.5, 0.5))
    for i, (k, lab, ic) in enumerate((("resume", "RESUME", ui.kit.icon_play), ("restart", "RESTART", ui.kit.icon_restart),
                                      ("theme", "THEMES", ui.kit.icon_palette))):
        out += place(ui.pill(L[k], lab, ic), W / 2, cy - 180 + i * 140, f"b{i}", anchor=(0.5, 0.5))
    out += place(ui.round_btn(L["sound"], lambda x, y, s, o: ui.kit.icon_speaker(x, y, s, o, True)), W / 2, cy + 250, "snd",
                 anchor=(0.5, 0.5))
    return out


def theme_panel():
    out = place(common.panel_bg(), 0, -150, "pbg")
    title = common.panel_title(160)
    out += place(title, 0, 0, "ti")
    out += place(common.back_button(), 50, 80, "bk", anchor=(0, 0.5))
    for i in range(3):
        y = 160 + i * 375
        out += place(common.theme_card(i + 1), W / 2, y + 375 / 2, f"c{i}", anchor=(0.5, 0.5))
        if i == 1:
            out += place(common.marker(), 0, y, "mk")
    return out


def tutorial():
    """Stage 1: the dark layer with the two holes, the target glow, circle and finger."""
    out = play(False)
    by = (210 + H - layout.COUNTER_H) / 2
    target = (W / 2 - 348 + 3 * 87 + 43.5, by - 348 + 4 * 87 + 43.5)
    piece = (W / 2, H - 70)  # bottom middle of the tray piece in slot 2
    black = '<filter id="blk"><feColorMatrix type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0"/></filter>'
    mask = (f'<mask id="holes" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
            f'<rect width="{W}" height="{H}" fill="#fff"/>'
            f'<g filter="url(#blk)">'
            + place(guide.piece_hole(), piece[0], piece[1] + 3, "ph", 0.45, anchor=(0.5, 1))
            + place(guide.target_hole(), target[0], target[1], "th", anchor=(0.5, 0.5))
            + "</g></mask>")
    out += f"<defs>{black}{mask}</defs>"
    out += f'<rect width="{W}" height="{H}" fill="#000" opacity="0.59" mask="url(#holes)"/>'
    out += place(guide.target_glow(), target[0], target[1], "tg", anchor=(0.5, 0.5))
    cx, cy = target[0] - 120, target[1] + 10
    out += place(guide.touch_circle(), cx, cy, "tc", 0.7, anchor=(0.5, 0.5))
    out += place(guide.tap_finger(), cx + 80, cy + 90, "tf", 0.8, anchor=(0.5, 0.5))
    return out


def main():
    out_dir = os.path.join(os.path.dirname(HERE), "mock")
    os.makedirs(out_dir, exist_ok=True)
    for name, body in (("mock_day_play", play(False)), ("mock_night_play", play(True)),
                       ("mock_day_over", over(False)), ("mock_night_over", over(True)),
                       ("mock_day_pause", pause(False)), ("mock_night_pause", pause(True)),
                       ("mock_theme_panel", theme_panel()), ("mock_tutorial", tutorial())):
        with open(os.path.join(out_dir, name + ".svg"), "w") as f:
            f.write(doc(W, H, body))


if __name__ == "__main__":
    main()

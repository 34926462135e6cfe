"""The launch picture: what the desktop program (like the phone's launch screen) shows until
the play scene is ready. The day kitchen wall, a piece of candy tiles and the title."""

from svgkit import doc, blur, rrect, embed
from palette import DAY, DAY_BLOCKS, NIGHT_BLOCKS
from lettering import lettering
import layout
import tiles

W = 768
H = 1663
T = 116  # one tile, drawn larger than on the board


def launch():
    body = embed(layout.day_bg(W, H), 0, 0, W, H, "bg")
    # An L-shaped day piece and a cookie beside it, as if dealt onto the tray.
    cells = [(0, 0, 1), (0, 1, 1), (0, 2, 1), (1, 2, 1)]
    ox, oy = W / 2 - 1.6 * T, H / 2 - 3.3 * T
    defs = blur("ls", 6, 0, 8)
    for cx, cy, _ in cells:
        body += rrect(ox + cx * T + 6, oy + cy * T + 10, T - 8, T - 8, 16,
                      'fill="#7a3a16" opacity="0.22" filter="url(#ls)"')
    for i, (cx, cy, _) in enumerate(cells):
        color = [1, 2, 3, 4][i]
        body += embed(tiles.day_tile(DAY_BLOCKS[color], tiles.DAY_MOTIFS[color]),
                      ox + cx * T, oy + cy * T, T, T, f"t{i}")
    body += embed(tiles.night_tile(NIGHT_BLOCKS[5], tiles.NIGHT_MOTIFS[5]),
                  ox + 2 * T + 10, oy + 1 * T - 6, T, T, "n5",
                  f'transform="rotate(8 {ox + 2.5 * T + 10} {oy + 1.5 * T - 6})"')
    d1, b1, _ = lettering("lt", "CRUMBVALE", W / 2, H / 2 + 70, 120, "#ffe27a", "#ff9a1f", "#7a3a16",
                          sw=2.7, outline_w=1.2, halo="#ffffff", halo_w=1.0, max_width=640, rotate=-3)
    d2, b2, _ = lettering("ls2", "FIT THE PIECES", W / 2, H / 2 + 190, 44, DAY["cream"],
                          DAY["cream"], DAY["wood_dark"], sw=2.6, outline_w=1.0, shadow=0.2,
                          shine=False)
    return doc(W, H, body + b1 + b2, defs + d1 + d2)


def all_svgs():
    yield "game/launch/launch", launch()

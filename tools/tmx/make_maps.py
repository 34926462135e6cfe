#!/usr/bin/env python3
"""Writes the board map and the 23 shape maps into Resources/game/tmx/.

Every shape is a 5 x 5 layer named "layer" whose cell at column 2, row 2 (rows from the top)
is a block: the piece is placed by that cell. Tile id 1 marks a block (and a board cell).
Run from anywhere: python3 tools/tmx/make_maps.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "Resources", "game", "tmx")
TILE = 87

# One picture of 87 x 87 is the whole tileset; the game hides the map's own drawing anyway.
TILESET = ('  <tileset firstgid="1" name="cell" tilewidth="87" tileheight="87" tilecount="1" '
           'columns="1">\n   <image source="../icon_day/s00.png" width="87" height="87"/>\n'
           '  </tileset>\n')


def rows(*lines):
    return [list(line) for line in lines]


# Drawn as seen on screen: "#" is a block, "." is empty; the middle cell is the reference.
SHAPES = [
    # library 1: one block
    rows(".....", ".....", "..#..", ".....", "....."),
    # library 2: two blocks across and down
    rows(".....", ".....", "..##.", ".....", "....."),
    rows(".....", ".....", "..#..", "..#..", "....."),
    # library 3: three across, three down, the three-block corner in its four turns
    rows(".....", ".....", ".###.", ".....", "....."),
    rows(".....", "..#..", "..#..", "..#..", "....."),
    rows(".....", ".....", "..##.", "..#..", "....."),
    rows(".....", ".....", ".##..", "..#..", "....."),
    rows(".....", "..#..", ".##..", ".....", "....."),
    rows(".....", "..#..", "..##.", ".....", "....."),
    # library 4: four across, four down, the square, the T in its four turns
    rows(".....", ".....", ".####", ".....", "....."),
    rows(".....", "..#..", "..#..", "..#..", "..#.."),
    rows(".....", ".....", "..##.", "..##.", "....."),
    rows(".....", "..#..", ".###.", ".....", "....."),
    rows(".....", ".....", ".###.", "..#..", "....."),
    rows(".....", "..#..", ".##..", "..#..", "....."),
    rows(".....", "..#..", "..##.", "..#..", "....."),
    # library 5: five across, five down, the 3 x 3 corner of five blocks in its four turns
    rows(".....", ".....", "#####", ".....", "....."),
    rows("..#..", "..#..", "..#..", "..#..", "..#.."),
    rows(".....", ".....", "..###", "..#..", "..#.."),
    rows(".....", ".....", "###..", "..#..", "..#.."),
    rows("..#..", "..#..", "###..", ".....", "....."),
    rows("..#..", "..#..", "..###", ".....", "....."),
    # library 6: the 3 x 3 square
    rows(".....", ".###.", ".###.", ".###.", "....."),
]


def tmx(grid):
    h = len(grid)
    w = len(grid[0])
    data = ",\n".join(",".join("1" if c == "#" else "0" for c in row) for row in grid)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<map version="1.10" orientation="orthogonal" renderorder="right-down" width="{w}" '
            f'height="{h}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0">\n'
            + TILESET +
            f'  <layer id="1" name="layer" width="{w}" height="{h}">\n'
            f'    <data encoding="csv">\n{data}\n</data>\n'
            '  </layer>\n</map>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, grid in enumerate(SHAPES, start=1):
        assert len(grid) == 5 and all(len(r) == 5 for r in grid), i
        assert grid[2][2] == "#", f"shape {i} misses its reference cell"
        with open(os.path.join(OUT, f"shape{i:03d}.tmx"), "w") as f:
            f.write(tmx(grid))
    with open(os.path.join(OUT, "game_day.tmx"), "w") as f:
        f.write(tmx([["#"] * 8 for _ in range(8)]))


if __name__ == "__main__":
    main()

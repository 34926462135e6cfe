"""Colours shared by every picture, so both looks stay one family."""

# Block colours 1..6: red, orange, yellow, green, blue, purple.
DAY_BLOCKS = {
    1: "#ef4d4d",
    2: "#ff9a2e",
    3: "#ffd23a",
    4: "#6cc644",
    5: "#3d9cf0",
    6: "#a160dc",
}

# Night icing is a little deeper so it glows against the dark board.
NIGHT_BLOCKS = {
    1: "#f0506a",
    2: "#ff8f3a",
    3: "#ffd447",
    4: "#5fce6e",
    5: "#4aa8ff",
    6: "#b26bff",
}

# Day look: warm kitchen.
DAY = {
    "wall_top": "#fff1d8",
    "wall_bottom": "#ffd9a8",
    "tile_line": "#f7cf98",
    "wood_light": "#e3a465",
    "wood": "#c97f43",
    "wood_dark": "#8e4f25",
    "cell": "#f6e4c6",
    "cell_dark": "#e3c79c",
    "ink": "#7a3a16",        # dark brown for outlines and text
    "cream": "#fff8ec",
    "accent": "#ff7a45",
    "panel": "#fff6e6",
    "panel_edge": "#f0b872",
}

# Night look: cosy bakery under the moon.
NIGHT = {
    "sky_top": "#1d1b4a",
    "sky_bottom": "#3b2a6b",
    "tray_light": "#4a4788",
    "tray": "#34306b",
    "tray_dark": "#1c1946",
    "cell": "#27235a",
    "cell_dark": "#1a1744",
    "ink": "#1b1640",
    "cream": "#fff4dc",
    "dough_light": "#f2c488",
    "dough": "#d99a55",
    "dough_dark": "#9c5f2c",
    "accent": "#ffcf5a",
    "panel": "#3a3574",
    "panel_edge": "#6b63c4",
}

# Button colours shared by both looks.
BUTTONS = {
    "green": "#62c94a",
    "orange": "#ff9b33",
    "blue": "#43a6f0",
    "pink": "#ff6f8e",
    "purple": "#9a6ae0",
    "yellow": "#ffc93a",
    "grey": "#a8a4b8",
}

"""Particle effects of the two food folders: the textures (as SVG) and the
particle property lists.

Textures are white with soft grey shading; the particle colour tints them, so
one shape serves every colour. Every effect is a short burst that ends by
itself: a finite duration, every particle emitted within it.
"""

import math
import os

from svgkit import doc, rad, lin, circle, ellipse, path, rrect, rounded_star_d, heart_d
from palette import DAY_BLOCKS, NIGHT_BLOCKS
from svgkit import hex_to_rgb, shade

FOLDERS = {
    "kitchen": "particles/particles_food_kitchen",
    "cookie": "particles/particles_food_cookie",
}

T = 40  # texture size
C = T / 2


def _shaded(shape_d, extra=""):
    defs = rad("g", [(0, "#ffffff"), (0.6, "#f2f2f2"), (1, "#b8b8b8")], cx=0.38, cy=0.34, r=0.75)
    return doc(T, T, path(shape_d, 'fill="url(#g)"') + extra, defs)


def _circle_d(cx, cy, r):
    return f"M{cx - r},{cy} A{r},{r} 0 1 0 {cx + r},{cy} A{r},{r} 0 1 0 {cx - r},{cy} Z"


# Kitchen bits, one per colour.
def k_drop():      # tomato juice drop
    return _shaded(f"M{C},4 C{C + 8},14 {C + 13},20 {C + 13},26 C{C + 13},33 {C + 7},37 {C},37 "
                   f"C{C - 7},37 {C - 13},33 {C - 13},26 C{C - 13},20 {C - 8},14 {C},4 Z")


def k_ring():      # carrot slice
    return _shaded(_circle_d(C, C, 16), circle(C, C, 8, 'fill="none" stroke="#c8c8c8" stroke-width="3"')
                   + circle(C, C, 3, 'fill="#d8d8d8"'))


def k_cube():      # cheese cube
    return _shaded("M8,14 L20,7 L33,13 L33,28 L21,35 L8,28 Z",
                   path("M8,14 L20,20 L33,13", 'fill="none" stroke="#c0c0c0" stroke-width="2"')
                   + path("M20,20 L21,35", 'stroke="#c0c0c0" stroke-width="2"') + circle(14, 24, 2.6, 'fill="#c8c8c8"'))


def k_pea():       # pea
    return _shaded(_circle_d(C, C, 14), ellipse(C - 5, C - 5, 4, 3, 'fill="#ffffff"'))


def k_berry():     # blueberry with a crown
    return _shaded(_circle_d(C, C + 1, 15), path(rounded_star_d(C, C - 2, 6, 2.5, 5, -90, 0.2), 'fill="#bdbdbd"'))


def k_seed():      # eggplant slice seed
    return _shaded(f"M{C},5 C{C + 12},10 {C + 12},30 {C},35 C{C - 12},30 {C - 12},10 {C},5 Z",
                   path(f"M{C},10 L{C},30", 'stroke="#cfcfcf" stroke-width="2"'))


# Cookie bits, one per colour.
def c_heart():
    return _shaded(heart_d(C, C + 1, 15))


def c_chip():
    return _shaded(f"M{C},4 C{C + 5},12 {C + 15},20 {C + 13},28 C{C + 11},35 {C - 11},35 {C - 13},28 "
                   f"C{C - 15},20 {C - 5},12 {C},4 Z")


def c_star():
    return _shaded(rounded_star_d(C, C + 1, 18, 8, 5, -90, 0.2))


def c_swirl():
    pts = []
    for i in range(80):
        t = i / 79.0
        a = t * math.pi * 3.2
        r = 2 + t * 13
        pts.append((C + r * math.cos(a), C + r * math.sin(a)))
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    return doc(T, T, path(d, 'fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"'))


def c_sprinkle():
    return doc(T, T, rrect(6, 15, 28, 10, 5, 'fill="#ffffff"') + rrect(8, 16, 24, 3, 1.5, 'fill="#ffffff"')
               + rrect(8, 21, 24, 3, 1.5, 'fill="#d0d0d0"'))


def c_moon():
    return _shaded(f"M{C + 4},4 C{C - 12},4 {C - 16},20 {C - 14},26 C{C - 10},36 {C + 6},38 {C + 14},30 "
                   f"C{C + 2},30 {C - 6},22 {C - 4},14 C{C - 3},9 {C},6 {C + 4},4 Z")


def sparkle():
    defs = rad("g", [(0, "#ffffff", 1), (0.3, "#ffffff", 0.8), (1, "#ffffff", 0)])
    return doc(T, T, circle(C, C, C, 'fill="url(#g)" opacity="0.6"')
               + path(rounded_star_d(C, C, 19, 3.5, 4, -90, 0.1), 'fill="#ffffff"'))


def confetti():
    return doc(T, T, rrect(9, 13, 22, 14, 3, 'fill="#ffffff"') + rrect(9, 20, 22, 7, 3, 'fill="#dedede"'))


KITCHEN_BITS = {1: k_drop, 2: k_ring, 3: k_cube, 4: k_pea, 5: k_berry, 6: k_seed}
COOKIE_BITS = {1: c_heart, 2: c_chip, 3: c_star, 4: c_swirl, 5: c_sprinkle, 6: c_moon}


def all_svgs():
    for look, folder in FOLDERS.items():
        bits = KITCHEN_BITS if look == "kitchen" else COOKIE_BITS
        for c, fn in bits.items():
            yield f"{folder}/bit_s{c:02d}", fn()
        yield f"{folder}/sparkle", sparkle()
        yield f"{folder}/confetti", confetti()


# ----------------------------------------------------------------- plists

def _rgb(hexc):
    return hex_to_rgb(hexc)


def emitter(texture, count, duration, life, life_var, speed, speed_var, size, size_var, end_size,
            color, color_var=(0.05, 0.05, 0.05), end_alpha=0.0, gravity=(0, -900), angle=90, angle_var=180,
            spin=(0, 180, 0, 360), pos_var=(20, 20), radial=0.0, tangential=0.0):
    r, g, b = color
    v = {
        "configName": ("string", os.path.splitext(os.path.basename(texture))[0]),
        "maxParticles": ("integer", count),
        "duration": ("real", duration),
        "emissionRate": ("real", round(count / duration, 2)),
        "particleLifespan": ("real", life),
        "particleLifespanVariance": ("real", life_var),
        "angle": ("real", angle),
        "angleVariance": ("real", angle_var),
        "blendFuncSource": ("integer", 770),
        "blendFuncDestination": ("integer", 771),
        "emitterType": ("integer", 0),
        "speed": ("real", speed),
        "speedVariance": ("real", speed_var),
        "gravityx": ("real", gravity[0]),
        "gravityy": ("real", gravity[1]),
        "radialAcceleration": ("real", radial),
        "radialAccelVariance": ("real", 0),
        "tangentialAcceleration": ("real", tangential),
        "tangentialAccelVariance": ("real", 0),
        "sourcePositionx": ("real", 0),
        "sourcePositiony": ("real", 0),
        "sourcePositionVariancex": ("real", pos_var[0]),
        "sourcePositionVariancey": ("real", pos_var[1]),
        "startParticleSize": ("real", size),
        "startParticleSizeVariance": ("real", size_var),
        "finishParticleSize": ("real", end_size),
        "finishParticleSizeVariance": ("real", size_var / 2),
        "rotationStart": ("real", spin[0]),
        "rotationStartVariance": ("real", spin[1]),
        "rotationEnd": ("real", spin[2]),
        "rotationEndVariance": ("real", spin[3]),
        "startColorRed": ("real", r),
        "startColorGreen": ("real", g),
        "startColorBlue": ("real", b),
        "startColorAlpha": ("real", 1.0),
        "startColorVarianceRed": ("real", color_var[0]),
        "startColorVarianceGreen": ("real", color_var[1]),
        "startColorVarianceBlue": ("real", color_var[2]),
        "startColorVarianceAlpha": ("real", 0.0),
        "finishColorRed": ("real", r),
        "finishColorGreen": ("real", g),
        "finishColorBlue": ("real", b),
        "finishColorAlpha": ("real", end_alpha),
        "finishColorVarianceRed": ("real", color_var[0]),
        "finishColorVarianceGreen": ("real", color_var[1]),
        "finishColorVarianceBlue": ("real", color_var[2]),
        "finishColorVarianceAlpha": ("real", 0.0),
        "maxRadius": ("real", 0),
        "maxRadiusVariance": ("real", 0),
        "minRadius": ("real", 0),
        "rotatePerSecond": ("real", 0),
        "rotatePerSecondVariance": ("real", 0),
        "textureFileName": ("string", texture),
    }
    return v


def plist_text(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for k in sorted(values):
        t, v = values[k]
        if t == "real":
            v = f"{float(v):.4f}".rstrip("0").rstrip(".") if v != int(v) else f"{int(v)}"
            if "." not in v:
                v += ".0"
        lines.append(f"\t<key>{k}</key>")
        lines.append(f"\t<{t}>{v}</{t}>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def effects(look):
    blocks = DAY_BLOCKS if look == "kitchen" else NIGHT_BLOCKS
    out = {}
    for c in range(1, 7):
        col = _rgb(blocks[c])
        out[f"broke_s{c:02d}"] = emitter(f"bit_s{c:02d}.png", 28, 0.12, 0.7, 0.2, 260, 90, 26, 8, 10, col,
                                         end_alpha=0.3, gravity=(0, -700), angle_var=180, pos_var=(22, 22))
    # Bigger bursts for 2, 3, 4 and 5+ lines: gold sparkles with colourful variance.
    for k in range(2, 6):
        n = 40 + 25 * (k - 2)
        if look == "kitchen":
            col, var = (1.0, 0.82, 0.35), (0.0, 0.18, 0.35)
        else:
            col, var = (0.95, 0.85, 1.0), (0.05, 0.15, 0.0)
        tex = "sparkle.png"
        out[f"broke_effect{k}"] = emitter(tex, n, 0.2, 0.8, 0.25, 320 + 60 * (k - 2), 120, 30 + 4 * k, 12, 6, col,
                                          color_var=var, end_alpha=0.2, gravity=(0, -350), angle_var=180,
                                          pos_var=(60 + 20 * k, 24), spin=(0, 90, 180, 180))
    # Confetti for a new record: a fountain that rains down.
    out["newRecord"] = emitter("confetti.png", 120, 0.3, 1.4, 0.4, 620, 180, 22, 8, 18, (0.55, 0.55, 0.55),
                               color_var=(0.45, 0.45, 0.45), end_alpha=0.0, gravity=(0, -900), angle=90, angle_var=40,
                               pos_var=(80, 10), spin=(0, 180, 540, 360))
    return out


def write_files(resources):
    for look, folder in FOLDERS.items():
        d = os.path.join(resources, folder)
        os.makedirs(d, exist_ok=True)
        for name, values in effects(look).items():
            with open(os.path.join(d, name + ".plist"), "w") as f:
                f.write(plist_text(values))

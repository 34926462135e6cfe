"""Review picture of every particle effect: each plist is simulated (gravity
mode, fixed seed) and drawn as three snapshots of its burst. Written to
art/mock/particles_<look>.svg; the effects themselves are the plists."""

import math
import os
import plistlib
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svgkit import doc  # noqa: E402

CELL = 260
TIMES = (0.15, 0.4, 0.75)


def simulate(p, t, rng):
    """Particles alive at time t: (x, y, size, rotation, r, g, b, a), y up."""
    n = int(p["maxParticles"])
    dur = p["duration"]
    rate = p.get("emissionRate", n / p["particleLifespan"])
    out = []
    emitted = 0
    step = 1.0 / 60
    parts = []
    time = 0.0
    acc = 0.0

    def var(v):
        return v * (rng.random() * 2 - 1)

    while time < t - 1e-9:
        if time < dur:
            acc += rate * step
            while acc >= 1 and emitted < n:
                acc -= 1
                emitted += 1
                life = max(0.05, p["particleLifespan"] + var(p["particleLifespanVariance"]))
                a = math.radians(p["angle"] + var(p["angleVariance"]))
                sp = p["speed"] + var(p["speedVariance"])
                s0 = max(0, p["startParticleSize"] + var(p["startParticleSizeVariance"]))
                s1 = max(0, p["finishParticleSize"] + var(p["finishParticleSizeVariance"]))
                c0 = [p["startColor" + k] + var(p["startColorVariance" + k]) for k in ("Red", "Green", "Blue", "Alpha")]
                c1 = [p["finishColor" + k] + var(p["finishColorVariance" + k]) for k in ("Red", "Green", "Blue", "Alpha")]
                r0 = p["rotationStart"] + var(p["rotationStartVariance"])
                r1 = p["rotationEnd"] + var(p["rotationEndVariance"])
                parts.append({
                    "x": var(p["sourcePositionVariancex"]), "y": var(p["sourcePositionVariancey"]),
                    "vx": sp * math.cos(a), "vy": sp * math.sin(a), "age": 0.0, "life": life,
                    "s0": s0, "s1": s1, "c0": c0, "c1": c1, "r0": r0, "r1": r1})
        for q in parts:
            q["vx"] += p["gravityx"] * step
            q["vy"] += p["gravityy"] * step
            q["x"] += q["vx"] * step
            q["y"] += q["vy"] * step
            q["age"] += step
        parts = [q for q in parts if q["age"] < q["life"]]
        time += step
    for q in parts:
        k = q["age"] / q["life"]
        c = [max(0, min(1, a + (b - a) * k)) for a, b in zip(q["c0"], q["c1"])]
        out.append((q["x"], q["y"], q["s0"] + (q["s1"] - q["s0"]) * k, q["r0"] + (q["r1"] - q["r0"]) * k, *c))
    return out


def texture_symbol(svg_path, sid):
    svg = open(svg_path).read()
    svg = svg.replace('id="', f'id="{sid}_').replace("url(#", f"url(#{sid}_")
    inner = svg[svg.index(">", svg.index("<svg")) + 1:svg.rindex("</svg>")]
    vb = re.search(r'viewBox="([^"]+)"', svg).group(1)
    return f'<symbol id="{sid}" viewBox="{vb}">{inner}</symbol>'


def sheet(folder_svg, folder_res, title):
    files = sorted(f for f in os.listdir(folder_res) if f.endswith(".plist"))
    defs = ""
    body = ""
    symbols = {}
    filters = {}
    cols = len(TIMES)
    rng = random.Random(1)
    for row, name in enumerate(files):
        p = plistlib.load(open(os.path.join(folder_res, name), "rb"))
        tex = p["textureFileName"]
        if tex not in symbols:
            sid = f"s{len(symbols)}"
            symbols[tex] = sid
            defs += texture_symbol(os.path.join(folder_svg, os.path.splitext(tex)[0] + ".svg"), sid)
        y0 = row * CELL + 30
        body += (f'<text x="8" y="{y0 + 18}" font-family="DejaVu Sans" font-size="16" fill="#fff">'
                 f'{name} ({tex}, {p["maxParticles"]} particles, {p["duration"]} s)</text>')
        for ci, t in enumerate(TIMES):
            cx, cy = ci * CELL + CELL / 2, y0 + CELL * 0.55
            cid = f"c{row}_{ci}"
            defs += f'<clipPath id="{cid}"><rect x="{ci * CELL + 2}" y="{y0 + 24}" width="{CELL - 4}" height="{CELL - 28}"/></clipPath>'
            body += f'<g clip-path="url(#{cid})">'
            body += f'<rect x="{ci * CELL + 2}" y="{y0 + 24}" width="{CELL - 4}" height="{CELL - 28}" fill="#4a4853"/>' 
            body += f'<text x="{ci * CELL + 8}" y="{y0 + 40}" font-family="DejaVu Sans" font-size="13" fill="#ddd">t={t}s</text>'
            for x, y, s, rot, r, g, b, a in simulate(p, t, random.Random(row * 7 + 1)):
                if s <= 0.5 or a <= 0.02:
                    continue
                key = (round(r, 1), round(g, 1), round(b, 1))
                if key not in filters:
                    fid = f"f{len(filters)}"
                    filters[key] = fid
                    defs += (f'<filter id="{fid}"><feColorMatrix type="matrix" values="{key[0]} 0 0 0 0 0 {key[1]} 0 0 0 '
                             f'0 0 {key[2]} 0 0 0 0 0 1 0"/></filter>')
                px, py = cx + x * 0.45, cy - y * 0.45
                ss = s * 0.9
                body += (f'<use href="#{symbols[tex]}" xlink:href="#{symbols[tex]}" x="{px - ss / 2:.1f}" y="{py - ss / 2:.1f}" '
                         f'width="{ss:.1f}" height="{ss:.1f}" opacity="{a:.2f}" filter="url(#{filters[key]})" '
                         f'transform="rotate({rot:.0f} {px:.1f} {py:.1f})"/>')
            body += "</g>"
    w, h = cols * CELL, len(files) * CELL + 40
    bg = f'<rect width="{w}" height="{h}" fill="#55535e"/>'
    head = f'<text x="8" y="22" font-family="DejaVu Sans" font-weight="bold" font-size="18" fill="#fff">{title} (shown at 45 %)</text>'
    return doc(w, h, bg + head + body, defs)


def main():
    art = os.path.dirname(HERE)
    repo = os.path.dirname(art)
    out_dir = os.path.join(art, "mock")
    os.makedirs(out_dir, exist_ok=True)
    for look, folder in (("kitchen", "particles_food_kitchen"), ("cookie", "particles_food_cookie")):
        svg = sheet(os.path.join(art, "svg", "particles", folder), os.path.join(repo, "Resources", "particles", folder),
                    folder)
        with open(os.path.join(out_dir, f"particles_{look}.svg"), "w") as f:
            f.write(svg)


if __name__ == "__main__":
    main()

"""Writes every SVG source under art/svg/ (mirroring the Resources/ paths) and
the particle plists under Resources/particles/."""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import board  # noqa: E402
import common  # noqa: E402
import guide  # noqa: E402
import launch  # noqa: E402
import layout  # noqa: E402
import particles  # noqa: E402
import tiles  # noqa: E402
import ui  # noqa: E402

MODULES = [tiles, board, ui, layout, common, guide, particles, launch]


def main():
    art = os.path.dirname(HERE)
    repo = os.path.dirname(art)
    out = os.path.join(art, "svg")
    if os.path.isdir(out):
        shutil.rmtree(out)
    count = 0
    for mod in MODULES:
        gen = getattr(mod, "all_svgs", None) or getattr(mod, "all_tiles", None)
        if gen:
            for rel, svg in gen():
                p = os.path.join(out, rel + ".svg")
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "w") as f:
                    f.write(svg)
                count += 1
        extra = getattr(mod, "write_files", None)
        if extra:
            extra(os.path.join(repo, "Resources"))
    print(f"wrote {count} svg files")


if __name__ == "__main__":
    main()

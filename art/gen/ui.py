"""Dialog pictures and buttons of the play scene, in the day and night look."""

from svgkit import doc, lin, rad, blur, rrect, circle, path, group, shade, rounded_star_d
from lettering import lettering
import kit

LOOKS = {
    "day": {
        "face": "#fff3dc", "rim": "#ffb457", "edge": "#c4631c", "ribbon": "#ff6a4d",
        "plate": "#f3dcb4", "plate_edge": "#d9b07a", "caption": "#9a4a1c",
        "restart": "#ff9b33", "resume": "#5fc842", "theme": "#a06ae0", "continue": "#5fc842",
        "like": "#ff6f8e", "share": "#43a6f0", "rank": "#ffbf2e", "sound": "#43a6f0",
        "off": "#b9b1a6", "pause": "#ff9b33",
    },
    "night": {
        "face": "#3e3786", "rim": "#7b70e0", "edge": "#221c5c", "ribbon": "#ffb938",
        # Cream lettering vanishes on the yellow ribbon: the night titles are dark chocolate.
        "title_top": "#6b3412", "title_bottom": "#4a220a",
        "plate": "#2a2466", "plate_edge": "#564dae", "caption": "#ffe6a8",
        "restart": "#ff9440", "resume": "#4fcf78", "theme": "#b27bff", "continue": "#4fcf78",
        "like": "#ff6fa0", "share": "#4aa8ff", "rank": "#ffc43a", "sound": "#4aa8ff",
        "off": "#8e88b0", "pause": "#9a7bff",
    },
}


def _wrap(w, h, parts):
    defs = "".join(p[0] for p in parts)
    body = "".join(p[1] for p in parts)
    return doc(w, h, body, defs)


def round_btn(color, icon, d=130):
    return _wrap(d, d, [kit.round_button("b", d, color, icon)])


def pill(color, label, icon, w=420, h=120):
    return _wrap(w, h, [kit.pill_button("b", w, h, color, label, icon)])


def dialog_panel(L, w, h, title):
    top = 58
    p = kit.panel("p", 10, top, w - 20, h - top - 10, L["face"], L["rim"], L["edge"])
    colours = {k: L[n] for k, n in (("text_top", "title_top"), ("text_bottom", "title_bottom")) if n in L}
    r = kit.ribbon("r", w / 2, 62, min(w * 0.72, 470), 84, L["ribbon"], title, **colours)
    return _wrap(w, h, [p, r])


def plate(L, w, h, caption, crown=False):
    defs = (lin("pf", [(0, shade(L["plate"], -0.12)), (0.3, L["plate"]), (1, shade(L["plate"], 0.08))])
            + blur("ps", 2, 0, 2))
    body = rrect(6, 6, w - 12, h - 12, (h - 12) / 2.6, f'fill="{L["plate_edge"]}"')
    body += rrect(9, 9, w - 18, h - 15, (h - 18) / 2.6, 'fill="url(#pf)"')
    cap_h = min(38, h * 0.3)
    if crown:
        body += kit.icon_crown(h * 0.52, h / 2, h * 0.3)
        d2, b2, _ = lettering("c", caption, h * 0.52 + h * 0.3 + 50, h / 2, cap_h, L["caption"], shade(L["caption"], -0.1),
                              shade(L["plate"], 0.5) if L is LOOKS["night"] else "#ffffff",
                              sw=2.6, outline_w=0.8, shadow=0, shine=False)
    else:
        d2, b2, _ = lettering("c", caption, w / 2, 9 + cap_h * 0.75, cap_h, L["caption"], shade(L["caption"], -0.1),
                              shade(L["plate"], 0.5) if L is LOOKS["night"] else "#ffffff",
                              sw=2.6, outline_w=0.8, shadow=0, shine=False)
    return doc(w, h, body + b2, defs + d2)


def new_record_badge(night):
    w, h = 280, 220
    cx, cy = w / 2, h / 2
    gold = "#ffd23a"
    defs = (rad("sun", [(0, "#fff7b0"), (0.7, gold), (1, "#ffab1f")])
            + blur("s", 3, 0, 4))
    body = path(rounded_star_d(cx, cy, 104, 82, 16, -90, 0.25), 'fill="#000" opacity="0.3" filter="url(#s)"')
    body += path(rounded_star_d(cx, cy, 104, 82, 16, -90, 0.25), 'fill="url(#sun)" stroke="#c4631c" stroke-width="4"')
    body += circle(cx, cy, 70, 'fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3" stroke-dasharray="6 6"')
    band = "#ff4f6d" if not night else "#b27bff"
    # Narrow enough that the ribbon's folded tails stay inside the picture.
    d1, b1 = kit.ribbon("rb", cx, cy + 28, 212, 56, band, "RECORD!")
    d2, b2, _ = lettering("n", "NEW", cx, cy - 34, 58, "#ffffff", "#fff0c0", "#c4631c", sw=2.8, outline_w=1.4, shadow=0.25)
    return doc(w, h, body + b2 + b1, defs + d1 + d2)


def all_svgs():
    for look, L in LOOKS.items():
        base = f"game/icon_{look}/"
        yield base + "btn_pause", round_btn(L["pause"], kit.icon_pause, 104)
        yield base + "button_voice_on", round_btn(L["sound"], lambda x, y, s, o: kit.icon_speaker(x, y, s, o, True))
        yield base + "button_voice_off", round_btn(L["off"], lambda x, y, s, o: kit.icon_speaker(x, y, s, o, False))
        yield base + "pause_panel", dialog_panel(L, 620, 780, "PAUSED")
        yield base + "btn_restart", pill(L["restart"], "RESTART", kit.icon_restart)
        yield base + "btn_resume", pill(L["resume"], "RESUME", kit.icon_play)
        yield base + "btn_theme", pill(L["theme"], "THEMES", kit.icon_palette)
        yield base + "over_panel", dialog_panel(L, 660, 960, "GAME OVER")
        yield base + "over_score_plate", plate(L, 460, 190, "SCORE")
        yield base + "over_best_plate", plate(L, 420, 110, "BEST", crown=True)
        yield base + "over_newrecord", new_record_badge(look == "night")
        yield base + "btn_continue", pill(L["continue"], "CONTINUE", kit.icon_play, 460, 130)
        yield base + "btn_like", round_btn(L["like"], kit.icon_heart)
        yield base + "btn_share", round_btn(L["share"], kit.icon_share)
        yield base + "btn_rank", round_btn(L["rank"], kit.icon_trophy)

"""Backgrounds: one drawing per motif, coloured by a theme, for the screens and the 38 surahs.

A background is 850 x 480, the whole design screen. Shapes are few and soft so that the gifts
and the verse text stay the brightest things on the screen (and the PNGs stay small).
"""

import math
import random

from .svg import (Defs, arabic, circle, darken, deepen_until, document, ellipse, f, group,
                  hue_shift, lighten, mix, path, rect, rounded_star, sparkle, text, FONT_SANS, INK)
from .words import translation, word

W, H = 850, 480

# Where the verse picture goes on the surah screens: the picture area (760 x 120, its ink at
# least 4 inside) on a card with a little room around it, and above it room for the opening
# gift's garland. Surah 105 shows its pictures at a fixed point of its own, 60 below the top:
# there the picture's top edge is the stage's, the card hangs from the top of the screen, and
# slot 0 (where the garland goes) stands a little lower than the picture.
PICTURE_CENTRE = (425, 78)
PICTURE_CENTRE_105 = (420, 60)
SLOT0_105 = (420, 78)
CARD_105_BOTTOM = 150
VERSE_W, VERSE_H = 760, 120
CARD_W, CARD_H = 784, 136


def _hills(d, y, colour, amp, phase, count=3, opacity=1.0):
    pts = []
    n = 24
    for i in range(n + 1):
        x = i * W / n
        yy = y - amp * (0.6 * math.sin(i / n * math.pi * count + phase)
                        + 0.4 * math.sin(i / n * math.pi * count * 2.3 + phase * 1.7))
        pts.append((x, yy))
    dd = f"M0,{H} L" + " L".join(f"{f(x)},{f(yy)}" for x, yy in pts) + f" L{W},{H}Z"
    fill = d.lin([lighten(colour, 0.15), colour])
    return path(dd, fill=fill, opacity=opacity)


def _cloud(x, y, s, opacity=0.9):
    parts = [(0, 0, 22), (24, -8, 26), (50, 0, 20), (26, 8, 22)]
    return group("".join(circle(x + dx * s, y + dy * s, r * s, fill="#ffffff") for dx, dy, r in
                         parts), opacity=opacity)


def _flower_dot(x, y, s, colour):
    petals = "".join(circle(x + 5 * s * math.cos(a), y + 5 * s * math.sin(a), 3.5 * s,
                            fill=colour) for a in [k * math.pi * 2 / 5 for k in range(5)])
    return petals + circle(x, y, 2.6 * s, fill="#ffe14a")


def _stars(rng, count, y_max, colour="#fffbe0"):
    out = []
    for _ in range(count):
        x, y = rng.uniform(10, W - 10), rng.uniform(8, y_max)
        r = rng.uniform(2.5, 6)
        out.append(sparkle(x, y, r, fill=colour, opacity=rng.uniform(0.6, 1)))
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Motifs. Each takes Defs, a theme (a dict of colours) and a random source, and returns markup.


def meadow(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    sun = circle(760, 250, 46, fill=d.rad(["#fff7c0", "#ffd84a"]), opacity=0.9)
    clouds = _cloud(120, 250, 1.0) + _cloud(560, 215, 0.8, 0.8) + _cloud(330, 290, 0.6, 0.7)
    hills = (_hills(d, 380, t["far"], 26, 0.7, 2, 0.9) + _hills(d, 420, t["near"], 22, 2.1, 3))
    flowers = "".join(_flower_dot(rng.uniform(20, W - 20), rng.uniform(440, 470), 1.0,
                                  rng.choice(t["dots"])) for _ in range(18))
    return sky + sun + clouds + hills + flowers


def night(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    moon = path("M742,196 A46,46 0 1 0 790,262 A36,36 0 1 1 742,196Z", fill="#fff1a8")
    hills = (_hills(d, 400, t["far"], 24, 1.3, 2, 0.95) + _hills(d, 436, t["near"], 18, 0.4, 3))
    return sky + _stars(rng, 40, 380) + moon + hills


def sea(d, t, rng):
    sky = rect(0, 0, W, 230, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    water = rect(0, 200, W, H - 200, fill=d.lin([t["far"], t["near"]]))
    waves = []
    for k, y in enumerate((210, 300, 390)):
        dd = f"M0,{y}" + "".join(f" q{f(26)},{-10} {f(53)},0 t{f(53)},0" for _ in range(8))
        waves.append(path(dd, fill="none", stroke="#ffffff", stroke_width=5, opacity=0.35 - k * 0.07,
                          stroke_linecap="round"))
    bubbles = "".join(circle(rng.uniform(20, W - 20), rng.uniform(240, 470), rng.uniform(4, 10),
                             fill="none", stroke="#ffffff", stroke_width=2, opacity=0.5)
                      for _ in range(22))
    weeds = "".join(path(f"M{f(x)},{H} q-12,-30 0,-60 q12,-30 0,-60" if i % 2 else
                         f"M{f(x)},{H} q12,-26 0,-52 q-12,-26 0,-52",
                         fill="none", stroke=rng.choice(t["dots"]), stroke_width=7,
                         stroke_linecap="round", opacity=0.7)
                    for i, x in enumerate((30, 60, 790, 820, 400)))
    sand = _hills(d, 462, t["sand"], 8, 0.5, 3)
    return sky + _cloud(140, 120, 0.8) + _cloud(620, 90, 0.7) + water + "".join(
        waves) + bubbles + sand + weeds


def desert(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    sun = circle(110, 260, 52, fill=d.rad(["#fff7c0", "#ffb84a"]), opacity=0.85)
    dunes = (_hills(d, 360, t["far"], 30, 2.0, 2, 0.9) + _hills(d, 420, t["near"], 24, 0.6, 2))
    palms = []
    for x, s in ((760, 1.0), (700, 0.75)):
        trunk = path(f"M{x},{f(440)} q-6,{f(-60 * s)} {f(8 * s)},{f(-120 * s)}", fill="none",
                     stroke="#a8743e", stroke_width=f(10 * s), stroke_linecap="round")
        top = (x + 8 * s, 440 - 120 * s)
        leaves = "".join(path(f"M{f(top[0])},{f(top[1])} q{f(30 * s)},{f(-20 * s)} "
                              f"{f(60 * s)},{f(6 * s)} q{f(-30 * s)},{f(-8 * s)} "
                              f"{f(-60 * s)},{f(-6 * s)}Z", fill="#46b458",
                              transform=f"rotate({a} {f(top[0])} {f(top[1])})")
                         for a in (-170, -130, -60, -10, 30))
        palms.append(trunk + leaves)
    return sky + sun + _cloud(420, 240, 0.7, 0.6) + dunes + "".join(palms)


def rainbow(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    bands = ["#ff6b6b", "#ffa94d", "#ffe066", "#69db7c", "#4dabf7", "#9775fa"]
    arcs = "".join(path(f"M{f(80 + i * 16)},{H} A{f(345 - i * 16)},{f(300 - i * 16)} 0 0 1 "
                        f"{f(770 - i * 16)},{H}", fill="none", stroke=c, stroke_width=16,
                        opacity=0.35) for i, c in enumerate(bands))
    clouds = _cloud(60, 440, 1.3) + _cloud(700, 440, 1.3) + _cloud(380, 230, 0.6, 0.6)
    return sky + arcs + clouds + _hills(d, 450, t["near"], 10, 1.0, 2, 0.9)


def garden(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    grass = _hills(d, 410, t["near"], 14, 0.3, 4)
    out = [sky, _cloud(600, 230, 0.8, 0.7), _hills(d, 380, t["far"], 16, 1.7, 3, 0.8), grass]
    for x in (40, 95, 760, 815, 300, 560):
        h = rng.uniform(60, 110)
        colour = rng.choice(t["dots"])
        out.append(path(f"M{x},{H} q-6,{f(-h / 2)} 0,{f(-h)}", fill="none", stroke="#3f9a4a",
                        stroke_width=5, stroke_linecap="round"))
        out.append(_flower_dot(x, H - h, 3.0, colour))
    for _ in range(5):  # butterflies
        x, y = rng.uniform(120, 730), rng.uniform(190, 400)
        c = rng.choice(t["dots"])
        wings = "".join(ellipse(x + s * 8, y - 5, 8, 7, fill=c) + ellipse(x + s * 6, y + 6, 5.5, 5,
                                                                           fill=lighten(c, 0.3))
                        for s in (-1, 1))
        out.append(group(wings + ellipse(x, y, 1.8, 9, fill=INK), opacity=0.55))
    return "".join(out)


def space(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    # Kept clear of the button columns at the sides.
    planets = (circle(660, 446, 30, fill=d.rad([lighten(t["dots"][0], 0.3), t["dots"][0]]),
                      opacity=0.8)
               + ellipse(660, 446, 50, 11, fill="none", stroke="#ffffff", stroke_width=3.5,
                         opacity=0.5, transform="rotate(-20 660 446)")
               + circle(180, 200, 18, fill=d.rad([lighten(t["dots"][1], 0.3), t["dots"][1]]),
                        opacity=0.75))
    return sky + _stars(rng, 55, 470) + planets


def sunrise(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"], "#ffe3a3"]))
    sun = circle(425, 430, 120, fill=d.rad([("#fff7c0", 1), ("#ffd36b", 0.9), ("#ffd36b", 0)],
                                          offsets=[0, 0.6, 1]))
    rays = "".join(path(f"M425,430 L{f(425 + 600 * math.cos(a - 0.05))},"
                        f"{f(430 + 600 * math.sin(a - 0.05))} L{f(425 + 600 * math.cos(a + 0.05))},"
                        f"{f(430 + 600 * math.sin(a + 0.05))}Z", fill="#ffffff", opacity=0.12)
                   for a in [math.pi + k * math.pi / 9 for k in range(1, 9)])
    return (sky + rays + sun + _cloud(100, 230, 0.8, 0.8) + _cloud(640, 200, 0.9, 0.8)
            + _hills(d, 430, t["near"], 20, 1.1, 2))


def mountains(d, t, rng):
    sky = rect(0, 0, W, H, fill=d.lin([t["sky_top"], t["sky_bottom"]]))
    peaks = []
    for x, h, w, c in ((150, 250, 240, t["far"]), (420, 290, 280, t["far"]),
                       (700, 240, 250, t["far"]), (300, 200, 220, t["near"]),
                       (600, 210, 240, t["near"])):
        top = H - h
        peaks.append(path(f"M{x - w},{H} Q{x - w * 0.3},{top + 40} {x},{top} "
                          f"Q{x + w * 0.3},{top + 40} {x + w},{H}Z", fill=d.lin([lighten(c, 0.2),
                                                                                c])))
        peaks.append(path(f"M{f(x - 28)},{f(top + 34)} Q{x},{top - 6} {f(x + 28)},{f(top + 34)} "
                          f"q-14,-8 -28,6 q-14,-14 -28,-6Z", fill="#ffffff", opacity=0.85))
    return sky + _cloud(80, 200, 0.7, 0.8) + _cloud(720, 170, 0.8, 0.8) + "".join(peaks)


MOTIFS = dict(meadow=meadow, night=night, sea=sea, desert=desert, rainbow=rainbow, garden=garden,
              space=space, sunrise=sunrise, mountains=mountains)

BASE_THEMES = {
    "meadow": dict(sky_top="#8fd3ff", sky_bottom="#e4f7ff", far="#9be38a", near="#63c968",
                   dots=["#ff8fc8", "#ffffff", "#ffd21f", "#b08aff"]),
    "night": dict(sky_top="#2c2a6e", sky_bottom="#6a5ac8", far="#4a3f9a", near="#382f80",
                  dots=["#ffd21f", "#ff8fc8"]),
    "sea": dict(sky_top="#9fdcff", sky_bottom="#e8f8ff", far="#5ac0f0", near="#2a8fd8",
                sand="#ffe0a0", dots=["#5ad07a", "#3ab08a", "#ff8fa8"]),
    "desert": dict(sky_top="#ffc9a0", sky_bottom="#fff1d8", far="#ffcf7a", near="#f2b25a",
                   dots=["#ff8a5c"]),
    "rainbow": dict(sky_top="#bfe6ff", sky_bottom="#fff3fb", far="#a8e6a0", near="#8fdc8a",
                    dots=["#ff8fc8"]),
    "garden": dict(sky_top="#c8f0ff", sky_bottom="#f4fff0", far="#b8ec9a", near="#7ed56f",
                   dots=["#ff6f91", "#ffc93b", "#b08aff", "#5ac8fa", "#ff9a3a"]),
    "space": dict(sky_top="#231b5a", sky_bottom="#5a3a9a", far="#3a2a7a", near="#2a1f60",
                  dots=["#ff9a6a", "#6fd0ff"]),
    "sunrise": dict(sky_top="#b8a8ff", sky_bottom="#ffb3c8", far="#a8d890", near="#7ec86f",
                    dots=["#ffffff"]),
    "mountains": dict(sky_top="#a8dcff", sky_bottom="#f0faff", far="#9aa8e8", near="#7a8ad8",
                      dots=["#ffffff"]),
}

# The motif of each surah's screen: a world that its gifts belong in (fish in the sea, balloons
# and birds in the sky, fruit, flowers and little creatures in a garden or a meadow, the moon
# and planets in space, the sun by day), then something of the surah itself where there is one
# (the night for 97, daybreak for 113).
SURAH_MOTIF = {
    1: "night", 78: "mountains", 79: "garden", 80: "meadow", 81: "garden", 82: "sunrise",
    83: "sea", 84: "rainbow", 85: "meadow", 86: "garden", 87: "meadow", 88: "garden",
    89: "sunrise", 90: "meadow", 91: "sunrise", 92: "sea", 93: "garden", 94: "rainbow",
    95: "meadow", 96: "mountains", 97: "night", 98: "rainbow", 99: "mountains", 100: "meadow",
    101: "garden", 102: "meadow", 103: "sunrise", 104: "meadow", 105: "desert", 106: "desert",
    107: "garden", 108: "sunrise", 109: "rainbow", 110: "meadow", 111: "garden", 112: "space",
    113: "sunrise", 114: "garden",
}


def theme_for(surah):
    """The surah's theme: its motif's colours turned round the colour wheel a little, so that
    surahs sharing a motif still look different."""
    motif = SURAH_MOTIF[surah]
    same = [s for s in sorted(SURAH_MOTIF) if SURAH_MOTIF[s] == motif]
    k = same.index(surah)
    shift = [0, 28, -24, 52, -48, 76][k % 6]
    base = BASE_THEMES[motif]
    t = {}
    for key, value in base.items():
        if isinstance(value, list):
            t[key] = [hue_shift(c, shift) for c in value]
        elif key in ("sand",):
            t[key] = value
        else:
            t[key] = hue_shift(value, shift)
    t["motif"] = motif
    t["accent"] = hue_shift(["#ff7a9a", "#4fa8ff", "#55c96a", "#ffa92b", "#9b6aff"][k % 5], shift)
    return t


def _picture_card(d, cx, cy, accent):
    x, y = cx - CARD_W / 2, cy - CARD_H / 2
    h = CARD_H
    if y < 0:
        # Surah 105's pictures stand high: the card starts just inside the top edge, whole and
        # rounded all round, and runs long enough for the garland of slot 0 to sit on its rim.
        h, y = CARD_105_BOTTOM - 3, 3
    return group(
        rect(x, y + 3, CARD_W, h, 26, fill=INK, opacity=0.12)
        + rect(x, y, CARD_W, h, 26, fill="#fffdf6", opacity=0.95, stroke=lighten(accent, 0.3),
               stroke_width=5))


RIBBON_Y, RIBBON_H = 444, 30  # the surah's name, clear of the bottom edge


def _surah_ribbon(d, name, number, accent):
    """The surah's name on a ribbon, its number on a white pill that fits three digits."""
    label = f"سورة {name}"
    deep = deepen_until(accent, "#ffffff")
    pill_w = 24 + 8 * len(str(number))
    w = 200 + pill_w
    x = 425 - w / 2
    mid = RIBBON_Y + RIBBON_H / 2
    return group(
        rect(x, RIBBON_Y + 2, w, RIBBON_H, RIBBON_H / 2, fill=INK, opacity=0.15)
        + rect(x, RIBBON_Y, w, RIBBON_H, RIBBON_H / 2, fill=deep)
        + arabic(x + (w - pill_w - 6) / 2 + 4, mid + 4, label, 19, fill="#ffffff")
        + rect(x + w - pill_w - 4, RIBBON_Y + 4, pill_w, RIBBON_H - 8, (RIBBON_H - 8) / 2,
               fill="#ffffff")
        + text(x + w - 4 - pill_w / 2, mid + 5, str(number), 14, fill=deep))


def surah_background(surah, name):
    t = theme_for(surah)
    d = Defs()
    rng = random.Random(surah * 7919)
    scene = MOTIFS[t["motif"]](d, t, rng)
    centre = PICTURE_CENTRE_105 if surah == 105 else PICTURE_CENTRE
    body = scene + _picture_card(d, *centre, t["accent"]) + _surah_ribbon(d, name, surah,
                                                                           t["accent"])
    return document(W, H, body, d, title=f"Surah {surah} background ({t['motif']})")


CHOOSE_AR = "اختر سورة"


def screen_background(kind, code=None):
    """A screen's background; the index's carries its title, drawn in the language `code`."""
    d = Defs()
    rng = random.Random(hash(kind) % 1000 if False else len(kind) * 31)
    if kind == "title":
        t = BASE_THEMES["rainbow"]
        body = rainbow(d, t, rng) + _stars(rng, 12, 200, "#ffffff")
    elif kind == "index":
        t = dict(BASE_THEMES["meadow"], sky_top="#b9c8ff", sky_bottom="#f3f0ff")
        body = meadow(d, t, rng)
        pink = deepen_until("#ff6f91", "#f3f0ff")
        if code is None:
            title = (arabic(530, 60, CHOOSE_AR, 30, fill="#6a4ad0")
                     + text(330, 58, "Choose a surah", 24, fill=pink))
        elif translation("Choose a surah", code) == CHOOSE_AR:
            # Asked once, in the middle of the pill.
            title = arabic(425, 62, CHOOSE_AR, 34, fill="#6a4ad0")
        else:
            # Between the pill's round end and the Arabic title, which begins at 472.
            title = (arabic(530, 60, CHOOSE_AR, 30, fill="#6a4ad0")
                     + word(330, 58, "Choose a surah", 24, code, 256, pink))
        body += group(rect(175, 16, 500, 66, 33, fill="#ffffff", opacity=0.9) + title)
    elif kind == "help":
        t = BASE_THEMES["garden"]
        body = garden(d, t, rng)
    elif kind == "surah_entry":
        t = BASE_THEMES["rainbow"]
        body = rainbow(d, t, rng)
    else:
        raise ValueError(kind)
    return document(W, H, body, d, title=f"{kind} background" + (f" ({code})" if code else ""))

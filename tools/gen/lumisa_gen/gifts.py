"""The 79 reward gifts: small friendly pictures, each drawn in a few frames.

A gift frame is a 96 x 96 document, registration point at its centre. Every drawing function
takes the document's Defs and the frame number (0..FRAMES-1) and returns the markup of the gift
drawn around (48, 48), about 80 units across. The frame wrapper adds the motion (a wobble, a
bounce, a sway); the drawings add the little changes (a blink, a twinkle, a flap).
"""

import math

from .svg import (INK, circle, darken, ellipse, face, group, heart_path, lighten, line, path,
                  polygon, rect, rounded_star, shine, sparkle, star_points, f, mix)

SIZE = 96
C = 48
FRAMES = 4


def _stroke(colour, width=2.2):
    return dict(stroke=darken(colour, 0.45), stroke_width=width, stroke_linejoin="round",
                stroke_linecap="round")


def _ball(d, cx, cy, r, colour, **kw):
    fill = d.rad([lighten(colour, 0.45), colour, darken(colour, 0.12)], cx=0.38, cy=0.32, r=0.75)
    return circle(cx, cy, r, fill=fill, **_stroke(colour), **kw)


def _twinkles(frame, spots, colour="#fff6b0"):
    """Twinkles that come and go from frame to frame."""
    out = []
    for i, (x, y, r) in enumerate(spots):
        if (i + frame) % 2 == 0:
            out.append(sparkle(x, y, r, fill=colour))
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Surah 1's shining star. (G001001, the opening verse's gift, is a garland round the verse card
# rather than a small picture: gift_art.verse_frame.)


def shining_star(d, fr, colour="#ffc62e"):
    r_out = 40 if fr != 2 else 41.5
    fill = d.rad([lighten(colour, 0.55), colour, darken(colour, 0.08)], cx=0.45, cy=0.35, r=0.7)
    body = path(rounded_star(C, C + 3, r_out, r_out * 0.5, 5, -90, 0.28), fill=fill,
                **_stroke(colour))
    return (body + face(C, C + 5, 1.05, blink=fr == 1)
            + _twinkles(fr, [(C + 34, C - 30, 7), (C - 36, C - 26, 5), (C + 30, C + 32, 5)]))


# ---------------------------------------------------------------------------------------------
# Balloons (G078001..G078004)


def balloon(colour):
    def draw(d, fr):
        c = colour if fr != 2 else lighten(colour, 0.15)  # it glows a little as it bobs up
        fill = d.rad([lighten(c, 0.55), c, darken(c, 0.15)], cx=0.35, cy=0.3, r=0.8)
        sway = [0, -4, 0, 4][fr]
        string = path(f"M{C},{70} q{f(-6 + sway)},8 0,14 t{f(2 + sway)},10", fill="none",
                      stroke="#8a7aa8", stroke_width=1.8, stroke_linecap="round")
        body = path(f"M{C},70 C{C - 36},60 {C - 34},10 {C},10 C{C + 34},10 {C + 36},60 {C},70Z",
                    fill=fill, **_stroke(c))
        knot = polygon([(C - 4, 74), (C + 4, 74), (C, 68)], fill=c, **_stroke(c, 1.6))
        return (string + body + knot + shine(C - 13, 27, 7, 11, rotation=20, opacity=0.6)
                + face(C, 40, 0.9, blink=fr == 1))

    return draw


# ---------------------------------------------------------------------------------------------
# Fruit (G079001..G079012), every one with a face


def _leaf(x, y, angle, size=1.0, colour="#5cc35a"):
    s = size
    return path(
        f"M{f(x)},{f(y)} q{f(10 * s)},{f(-10 * s)} {f(20 * s)},0 q{f(-10 * s)},{f(10 * s)} "
        f"{f(-20 * s)},0Z", fill=colour, **_stroke(colour, 1.8),
        transform=f"rotate({f(angle)} {f(x)} {f(y)})")


def apple(d, fr):
    col = "#ff4b4b"
    body = path("M48,30 C30,16 10,30 14,52 C18,74 34,84 48,78 C62,84 78,74 82,52 "
                "C86,30 66,16 48,30Z", fill=d.rad([lighten(col, 0.4), col, darken(col, 0.1)],
                                                  cx=0.35, cy=0.35, r=0.75), **_stroke(col))
    stem = path("M48,30 q0,-10 6,-16", fill="none", stroke="#7a4a22", stroke_width=3.5,
                stroke_linecap="round")
    return (stem + _leaf(53, 20, -20) + body + shine(30, 40, 7, 4.5)
            + face(48, 54, 1.1, blink=fr == 1))


def pear(d, fr):
    col = "#b5d94a"
    body = path("M48,18 C58,18 60,30 62,40 C74,48 80,62 72,74 C64,86 32,86 24,74 "
                "C16,62 22,48 34,40 C36,30 38,18 48,18Z",
                fill=d.rad([lighten(col, 0.45), col, darken(col, 0.1)], cx=0.4, cy=0.4, r=0.7),
                **_stroke(col))
    stem = path("M48,19 q1,-8 5,-11", fill="none", stroke="#7a4a22", stroke_width=3.2,
                stroke_linecap="round")
    return stem + _leaf(51, 12, -35, 0.8) + body + shine(38, 34, 4, 6) + face(48, 62, 1.0,
                                                                               blink=fr == 1)


def orange(d, fr):
    col = "#ff9a1f"
    dots = "".join(circle(48 + 24 * math.cos(a), 52 + 24 * math.sin(a), 1.1,
                          fill=darken(col, 0.15), opacity=0.5)
                   for a in [i * 0.9 for i in range(7)])
    return (_ball(d, 48, 52, 32, col) + dots + _leaf(50, 20, -25)
            + circle(48, 21, 2.5, fill="#6a8a2a") + shine(36, 40, 7, 4.5)
            + face(48, 56, 1.1, blink=fr == 1))


def cherries(d, fr):
    col = "#e8264a"
    sway = [0, -2, 0, 2][fr]
    stems = path(f"M34,58 Q40,30 {54 + sway},14 M64,60 Q60,34 {54 + sway},14", fill="none",
                 stroke="#5e8a2a", stroke_width=3, stroke_linecap="round")
    return (stems + _leaf(54 + sway, 14, -10, 0.9) + _ball(d, 32, 62, 18, col)
            + _ball(d, 64, 64, 18, col) + shine(25, 55, 4, 3) + shine(57, 57, 4, 3)
            + face(32, 64, 0.7, blink=fr == 1) + face(64, 66, 0.7, blink=fr == 3))


def grapes(d, fr):
    col = "#9b5de5"
    spots = [(36, 34), (50, 32), (64, 34), (30, 48), (44, 47), (58, 47), (70, 48), (38, 61),
             (52, 61), (64, 61), (46, 74), (58, 74)]
    body = "".join(_ball(d, x, y, 9, col if (i + fr) % 5 else lighten(col, 0.12))
                   for i, (x, y) in enumerate(spots))
    stem = path("M50,26 q0,-8 6,-14", fill="none", stroke="#7a4a22", stroke_width=3.2,
                stroke_linecap="round")
    return stem + _leaf(54, 16, -10) + body + face(50, 52, 0.9, blink=fr == 1, cheeks=None)


def banana(d, fr):
    col = "#ffd93b"
    body = path("M18,34 C20,64 46,82 76,70 C82,68 84,62 80,60 C58,66 36,56 28,30 "
                "C26,24 18,26 18,34Z",
                fill=d.lin([lighten(col, 0.35), col, darken(col, 0.08)], 0, 0, 1, 1),
                **_stroke(col))
    tip = path("M18,34 l-4,-8 l8,2Z", fill="#7a5a2a", **_stroke("#7a5a2a", 1.4))
    return body + tip + face(48, 58, 0.95, blink=fr == 1)


def strawberry(d, fr):
    col = "#ff3d5e"
    body = path("M48,84 C28,72 16,52 20,38 C24,26 36,26 48,30 C60,26 72,26 76,38 "
                "C80,52 68,72 48,84Z",
                fill=d.rad([lighten(col, 0.4), col, darken(col, 0.1)], cx=0.4, cy=0.35, r=0.75),
                **_stroke(col))
    seeds = "".join(ellipse(x, y, 1.3, 2, fill="#ffe98a")
                    for x, y in [(32, 44), (64, 44), (40, 66), (56, 66), (28, 56), (68, 56),
                                 (48, 74), (48, 40)])
    top = polygon(star_points(48, 28, 14, 6, 5, -90), fill="#4cb84a", **_stroke("#4cb84a", 1.8))
    return body + seeds + top + face(48, 52, 1.0, blink=fr == 1)


def watermelon(d, fr):
    body = path("M12,36 L84,36 A36,36 0 0 1 12,36Z", fill="#ff5a6e",
                stroke="#2e9a4a", stroke_width=7, stroke_linejoin="round")
    rind = path("M12,36 L84,36", stroke="#ff5a6e", stroke_width=2)
    seeds = "".join(ellipse(x, y, 1.6, 2.6, fill=INK, transform=f"rotate({r} {x} {y})")
                    for x, y, r in [(28, 46, -30), (40, 56, -15), (56, 56, 15), (68, 46, 30),
                                    (48, 64, 0)])
    return body + rind + seeds + face(48, 46, 1.0, blink=fr == 1, cheeks="#ffd0d8")


def lemon(d, fr):
    col = "#fff04a"
    body = path("M14,50 C14,30 34,20 48,20 C62,20 82,30 82,50 C82,70 62,80 48,80 "
                "C34,80 14,70 14,50Z",
                fill=d.rad([lighten(col, 0.5), col, darken(col, 0.1)], cx=0.4, cy=0.35, r=0.7),
                **_stroke(col))
    tips = circle(12, 50, 3.5, fill=col, **_stroke(col, 1.6)) + circle(84, 50, 3.5, fill=col,
                                                                        **_stroke(col, 1.6))
    return tips + body + shine(34, 36, 8, 4) + face(48, 52, 1.05, blink=fr == 1)


def peach(d, fr):
    col = "#ffa98a"
    body = path("M48,28 C30,14 12,32 16,54 C20,76 40,84 48,80 C56,84 76,76 80,54 "
                "C84,32 66,14 48,28Z",
                fill=d.rad(["#ffe0b8", col, "#ff7b7b"], cx=0.4, cy=0.35, r=0.75), **_stroke(col))
    crease = path("M48,30 Q40,50 46,76", fill="none", stroke=darken(col, 0.2), stroke_width=1.6,
                  opacity=0.6)
    return body + crease + _leaf(50, 24, -30) + face(56, 56, 1.0, blink=fr == 1)


def plum(d, fr):
    col = "#7d4bd8"
    return (_ball(d, 48, 52, 31, col) + path("M48,22 q2,-8 8,-12", fill="none",
                                             stroke="#7a4a22", stroke_width=3,
                                             stroke_linecap="round")
            + _leaf(54, 12, -10, 0.85) + shine(36, 40, 8, 4.5)
            + face(48, 56, 1.05, blink=fr == 1, ink="#ffffff", cheeks="#ff9ee6"))


def kiwi(d, fr):
    outer = circle(48, 50, 33, fill="#9a6a3a", **_stroke("#9a6a3a"))
    flesh = circle(48, 50, 28, fill=d.rad(["#f4ffd0", "#9edc3a", "#6cbf2a"], r=0.55))
    core = ellipse(48, 50, 9, 7, fill="#fbffe6")
    seeds = "".join(ellipse(48 + 15 * math.cos(a), 50 + 13 * math.sin(a), 1.3, 2.4, fill=INK,
                            transform=f"rotate({f(math.degrees(a) + 90)} "
                            f"{f(48 + 15 * math.cos(a))} {f(50 + 13 * math.sin(a))})")
                    for a in [i * math.pi / 6 for i in range(12)])
    return outer + flesh + core + seeds + face(48, 52, 0.8, blink=fr == 1, cheeks="#ffb0c0")


# ---------------------------------------------------------------------------------------------
# Animal faces (G080001..G080012)


def _head(d, colour, r=30, cy=52):
    return _ball(d, 48, cy, r, colour)


def cat(d, fr):
    col = "#ffb347"
    ears = (polygon([(22, 36), (26, 10), (44, 26)], fill=col, **_stroke(col))
            + polygon([(74, 36), (70, 10), (52, 26)], fill=col, **_stroke(col))
            + polygon([(27, 30), (29, 17), (38, 26)], fill="#ffc6d0"))
    whisk = "".join(line(48 + s * 12, 60 + k, 48 + s * 30, 57 + k * 2.4, stroke=INK,
                         stroke_width=1.4, stroke_linecap="round")
                    for s in (-1, 1) for k in (-2, 3))
    return ears + _head(d, col) + whisk + face(48, 52, 1.1, blink=fr == 1) + ellipse(
        48, 57, 2.8, 2, fill="#ff6f91")


def dog(d, fr):
    col = "#c9915a"
    flap = [0, 4, 0, -4][fr]
    ears = (ellipse(20, 46, 10, 20, fill=darken(col, 0.25), **_stroke(col),
                    transform=f"rotate({f(20 + flap)} 20 30)")
            + ellipse(76, 46, 10, 20, fill=darken(col, 0.25), **_stroke(col),
                      transform=f"rotate({f(-20 - flap)} 76 30)"))
    muzzle = ellipse(48, 62, 14, 10, fill="#f3dcc0")
    return (_head(d, col) + ears + muzzle + face(48, 50, 1.1, blink=fr == 1, mouth=None)
            + ellipse(48, 58, 4.5, 3.2, fill=INK)
            + path("M42,64 Q48,70 54,64", fill="none", stroke=INK, stroke_width=1.8,
                   stroke_linecap="round"))


def rabbit(d, fr):
    col = "#f4f0ff"
    tilt = [0, -6, 0, 6][fr]
    ears = (group(ellipse(36, 20, 8, 20, fill=col, **_stroke("#c8b8f0"))
                  + ellipse(36, 20, 4, 14, fill="#ffc6d8"), transform=f"rotate({f(-10 + tilt)} "
                                                                     "36 40)")
            + group(ellipse(60, 20, 8, 20, fill=col, **_stroke("#c8b8f0"))
                    + ellipse(60, 20, 4, 14, fill="#ffc6d8"),
                    transform=f"rotate({f(10 + tilt)} 60 40)"))
    head = circle(48, 58, 27, fill=d.rad(["#ffffff", col, "#ddd4ff"], cx=0.4, cy=0.35, r=0.75),
                  **_stroke("#c8b8f0"))
    return (ears + head + face(48, 58, 1.05, blink=fr == 1)
            + ellipse(48, 62, 2.5, 1.8, fill="#ff6f91"))


def bear(d, fr):
    col = "#a8714a"
    ears = (circle(24, 28, 11, fill=col, **_stroke(col)) + circle(24, 28, 5.5, fill="#f0c9a0")
            + circle(72, 28, 11, fill=col, **_stroke(col)) + circle(72, 28, 5.5, fill="#f0c9a0"))
    return (ears + _head(d, col) + ellipse(48, 62, 13, 10, fill="#f0c9a0")
            + face(48, 52, 1.1, blink=fr == 1, mouth=None) + ellipse(48, 58, 4.5, 3.2, fill=INK)
            + path("M43,64 Q48,69 53,64", fill="none", stroke=INK, stroke_width=1.8,
                   stroke_linecap="round"))


def lion(d, fr):
    mane_c = "#e8862a"
    n = 12
    mane = "".join(circle(48 + 33 * math.cos(a), 50 + 33 * math.sin(a), 11, fill=mane_c,
                          **_stroke(mane_c, 1.8))
                   for a in [i * 2 * math.pi / n + fr * 0.08 for i in range(n)])
    return (mane + _head(d, "#ffcc4d", r=27, cy=50)
            + face(48, 50, 1.05, blink=fr == 1, mouth="open")
            + ellipse(48, 53, 3.5, 2.5, fill="#8a4a2a"))


def owl(d, fr):
    col = "#8a6ad0"
    body = path("M20,30 L28,14 L38,24 Q48,20 58,24 L68,14 L76,30 Q84,50 76,70 "
                "Q66,86 48,86 Q30,86 20,70 Q12,50 20,30Z",
                fill=d.rad([lighten(col, 0.35), col], cx=0.45, cy=0.35, r=0.8), **_stroke(col))
    belly = ellipse(48, 66, 17, 16, fill="#e8dcff")
    eyes = "".join(circle(48 + s * 13, 42, 11, fill="#ffffff", **_stroke(col, 1.6))
                   for s in (-1, 1))
    if fr == 1:
        pupils = "".join(path(f"M{48 + s * 13 - 6},42 Q{48 + s * 13},47 {48 + s * 13 + 6},42",
                              fill="none", stroke=INK, stroke_width=2, stroke_linecap="round")
                         for s in (-1, 1))
    else:
        pupils = "".join(circle(48 + s * 13, 43, 5.5, fill=INK)
                         + circle(48 + s * 13 + 2, 41, 1.8, fill="#ffffff") for s in (-1, 1))
    beak = polygon([(44, 50), (52, 50), (48, 58)], fill="#ffb020", **_stroke("#ffb020", 1.4))
    chev = "".join(path(f"M{x - 4},{y} l4,4 l4,-4", fill="none", stroke=col, stroke_width=1.6,
                        stroke_linecap="round")
                   for x, y in [(40, 64), (56, 64), (48, 72)])
    return body + belly + chev + eyes + pupils + beak


def chick(d, fr):
    col = "#ffe14a"
    hop = [0, 0, -3, 0][fr]
    body = _ball(d, 48, 54 + hop, 30, col)
    tuft = path(f"M44,{24 + hop} q4,-10 8,0 q2,-8 6,-2", fill=col, **_stroke(col, 1.8))
    beak = polygon([(42, 56 + hop), (54, 56 + hop), (48, 63 + hop)], fill="#ff9020",
                   **_stroke("#ff9020", 1.4))
    wings = (ellipse(20, 58 + hop, 7, 12, fill=darken(col, 0.05), **_stroke(col),
                     transform=f"rotate({[20, 40, 20, 0][fr]} 20 {58 + hop})")
             + ellipse(76, 58 + hop, 7, 12, fill=darken(col, 0.05), **_stroke(col),
                       transform=f"rotate({[-20, -40, -20, 0][fr]} 76 {58 + hop})"))
    return wings + tuft + body + face(48, 48 + hop, 1.0, blink=fr == 1, mouth=None) + beak


def frog(d, fr):
    col = "#5ccf5a"
    eyes = "".join(circle(48 + s * 16, 30, 12, fill=col, **_stroke(col)) for s in (-1, 1))
    head = ellipse(48, 56, 34, 26, fill=d.rad([lighten(col, 0.4), col], cx=0.45, cy=0.3, r=0.8),
                   **_stroke(col))
    whites = "".join(circle(48 + s * 16, 30, 7.5, fill="#ffffff") for s in (-1, 1))
    if fr == 1:
        pupils = "".join(path(f"M{48 + s * 16 - 5},30 q5,4 10,0", fill="none", stroke=INK,
                              stroke_width=2, stroke_linecap="round") for s in (-1, 1))
    else:
        pupils = "".join(circle(48 + s * 16, 31, 4, fill=INK) for s in (-1, 1))
    mouth = path("M30,60 Q48,76 66,60", fill="none", stroke=darken(col, 0.5), stroke_width=2.4,
                 stroke_linecap="round")
    cheeks = "".join(ellipse(48 + s * 22, 62, 4.5, 3, fill="#ff9ab0", opacity=0.6)
                     for s in (-1, 1))
    return head + eyes + whites + pupils + mouth + cheeks


def panda(d, fr):
    ears = "".join(circle(48 + s * 24, 28, 10, fill=INK) for s in (-1, 1))
    head = circle(48, 54, 30, fill=d.rad(["#ffffff", "#f4f4fb", "#d8d8ea"], cx=0.4, cy=0.35,
                                         r=0.75), **_stroke("#b8b8d0"))
    patches = "".join(ellipse(48 + s * 11, 50, 8, 10, fill=INK,
                              transform=f"rotate({-s * 25} {48 + s * 11} 50)") for s in (-1, 1))
    if fr == 1:
        eyes = "".join(path(f"M{48 + s * 11 - 3},50 q3,2.5 6,0", fill="none", stroke="#ffffff",
                            stroke_width=1.6, stroke_linecap="round") for s in (-1, 1))
    else:
        eyes = "".join(circle(48 + s * 11, 50, 3, fill="#ffffff")
                       + circle(48 + s * 11, 50.5, 1.8, fill=INK) for s in (-1, 1))
    return (ears + head + patches + eyes + ellipse(48, 62, 4, 3, fill=INK)
            + path("M43,67 Q48,72 53,67", fill="none", stroke=INK, stroke_width=1.8,
                   stroke_linecap="round")
            + "".join(ellipse(48 + s * 20, 64, 4, 2.5, fill="#ff9ab0", opacity=0.6)
                      for s in (-1, 1)))


def fox(d, fr):
    col = "#ff7a2a"
    ears = (polygon([(20, 40), (22, 8), (44, 28)], fill=col, **_stroke(col))
            + polygon([(76, 40), (74, 8), (52, 28)], fill=col, **_stroke(col))
            + polygon([(25, 32), (26, 17), (37, 27)], fill=INK, opacity=0.7))
    head = path("M14,40 Q20,24 48,26 Q76,24 82,40 Q80,66 48,84 Q16,66 14,40Z",
                fill=d.rad([lighten(col, 0.35), col], cx=0.45, cy=0.35, r=0.8), **_stroke(col))
    cheeks = path("M14,40 Q30,50 48,84 Q66,50 82,40 Q76,72 48,84 Q20,72 14,40Z", fill="#fff4ea")
    return (ears + head + cheeks + face(48, 50, 1.0, blink=fr == 1, mouth=None, cheeks=None)
            + ellipse(48, 70, 4, 3, fill=INK))


def mouse(d, fr):
    col = "#b8b0d8"
    wiggle = [0, 3, 0, -3][fr]
    ears = "".join(circle(48 + s * 24, 28 + (wiggle if s > 0 else -wiggle) * 0.5, 16, fill=col,
                          **_stroke(col))
                   + circle(48 + s * 24, 28 + (wiggle if s > 0 else -wiggle) * 0.5, 10,
                            fill="#ffc6d8") for s in (-1, 1))
    head = ellipse(48, 58, 27, 24, fill=d.rad([lighten(col, 0.45), col], cx=0.45, cy=0.35,
                                              r=0.8), **_stroke(col))
    whisk = "".join(line(48 + s * 8, 64 + k, 48 + s * 28, 61 + k * 2.2, stroke=INK,
                         stroke_width=1.3, stroke_linecap="round")
                    for s in (-1, 1) for k in (-2, 3))
    return (ears + head + whisk + face(48, 56, 1.0, blink=fr == 1)
            + circle(48, 62, 3.2, fill="#ff6f91"))


def penguin(d, fr):
    col = "#34406e"
    flap = [0, 18, 0, -6][fr]
    wings = (ellipse(18, 60, 7, 16, fill=col, transform=f"rotate({f(20 + flap)} 22 48)")
             + ellipse(78, 60, 7, 16, fill=col, transform=f"rotate({f(-20 - flap)} 74 48)"))
    body = ellipse(48, 52, 30, 34, fill=d.rad([lighten(col, 0.3), col], cx=0.45, cy=0.3, r=0.8),
                   **_stroke(col))
    belly = path("M48,34 C30,34 26,52 28,64 C30,80 66,80 68,64 C70,52 66,34 48,34Z",
                 fill="#ffffff")
    feet = "".join(ellipse(48 + s * 10, 86, 8, 3.5, fill="#ffa020") for s in (-1, 1))
    return (wings + feet + body + belly + face(48, 50, 1.0, blink=fr == 1, mouth=None)
            + polygon([(43, 55), (53, 55), (48, 62)], fill="#ffa020"))


# ---------------------------------------------------------------------------------------------
# Flowers (G081001..G081008)


def flower(petal, centre, kind="round", petals=6):
    def draw(d, fr):
        sway = [0, -5, 0, 5][fr]
        stem = path(f"M48,88 Q{44 + sway * 0.3},70 {48 + sway},46", fill="none", stroke="#3fae4a",
                    stroke_width=4, stroke_linecap="round")
        leaves = _leaf(47, 72, -150, 0.9, "#58c35a") + _leaf(49, 66, -30, 0.9, "#58c35a")
        cx, cy = 48 + sway, 38
        spin = fr * (90 / petals)
        out = []
        if kind == "tulip":
            col = petal
            head = path(f"M{cx - 18},{cy - 10} L{cx - 10},{cy - 2} L{cx - 2},{cy - 18} "
                        f"L{cx + 6},{cy - 2} L{cx + 18},{cy - 14} C{cx + 22},{cy + 14} "
                        f"{cx + 8},{cy + 22} {cx},{cy + 22} C{cx - 10},{cy + 22} "
                        f"{cx - 24},{cy + 12} {cx - 18},{cy - 10}Z",
                        fill=d.lin([lighten(col, 0.35), col], 0, 0, 0, 1), **_stroke(col))
            out.append(group(head + face(cx, cy + 6, 0.85, blink=fr == 1),
                             transform=f"translate({f(cx)} {f(cy)}) scale(1.35) "
                             f"translate({f(-cx)} {f(-cy)})"))
            return stem + leaves + "".join(out)
        for i in range(petals):
            a = i * 360 / petals + spin
            if kind == "round":
                out.append(ellipse(cx, cy - 17, 10, 14, fill=petal, **_stroke(petal, 1.8),
                                   transform=f"rotate({f(a)} {f(cx)} {f(cy)})"))
            elif kind == "thin":
                out.append(ellipse(cx, cy - 19, 6, 15, fill=petal, **_stroke(petal, 1.6),
                                   transform=f"rotate({f(a)} {f(cx)} {f(cy)})"))
            elif kind == "heart":
                out.append(path(heart_path(cx, cy - 18, 10), fill=petal, **_stroke(petal, 1.8),
                                transform=f"rotate({f(a)} {f(cx)} {f(cy)})"))
        centre_fill = d.rad([lighten(centre, 0.4), centre], cx=0.4, cy=0.35, r=0.7)
        out.append(circle(cx, cy, 13, fill=centre_fill, **_stroke(centre, 1.8)))
        out.append(face(cx, cy + 1, 0.75, blink=fr == 1, cheeks="#ff7f9f"))
        return stem + leaves + "".join(out)

    return draw


# ---------------------------------------------------------------------------------------------
# The smiling sun (G082001)


def sun(d, fr):
    col = "#ffcf24"
    rays = []
    for i in range(12):
        a = i * 30 + fr * 7.5
        long = 44 if i % 2 == 0 else 40
        rays.append(polygon([(48 - 5, 48 - 26), (48 + 5, 48 - 26), (48, 48 - long)],
                            fill="#ffa62b", **_stroke("#ffa62b", 1.6),
                            transform=f"rotate({f(a)} 48 48)"))
    return "".join(rays) + _ball(d, 48, 48, 27, col) + face(48, 50, 1.15, blink=fr == 1)


# ---------------------------------------------------------------------------------------------
# Fish (G083001..G083008)


def fish(colour, stripes="#ffffff", fin=None):
    def draw(d, fr):
        fin_c = fin or darken(colour, 0.1)
        wag = [0, 10, 0, -10][fr]
        tail = polygon([(70, 50), (88, 36), (86, 64)], fill=fin_c, **_stroke(colour),
                       transform=f"rotate({f(wag)} 70 50)")
        body = ellipse(44, 50, 32, 22, fill=d.rad([lighten(colour, 0.45), colour],
                                                  cx=0.35, cy=0.35, r=0.8), **_stroke(colour))
        top = path("M34,30 Q46,14 60,30", fill=fin_c, **_stroke(colour, 1.8))
        st = "".join(path(f"M{x},32 Q{x + 5},50 {x},68", fill="none", stroke=stripes,
                          stroke_width=4, opacity=0.75, stroke_linecap="round")
                     for x in (46, 58))
        eye = circle(28, 45, 6, fill="#ffffff", **_stroke(colour, 1.2))
        pupil = (path("M24,45 q4,3 8,0", fill="none", stroke=INK, stroke_width=1.8,
                      stroke_linecap="round") if fr == 1 else
                 circle(27, 46, 3.2, fill=INK) + circle(28.2, 44.8, 1.1, fill="#ffffff"))
        mouth = path("M16,54 q3,3 6,0", fill="none", stroke=INK, stroke_width=1.8,
                     stroke_linecap="round")
        bubbles = "".join(circle(10, 30 - k * 10 - fr * 3, 3 - k * 0.6, fill="none",
                                 stroke="#8fd8ff", stroke_width=1.5) for k in range(2))
        return top + tail + body + st + eye + pupil + mouth + bubbles

    return draw


# ---------------------------------------------------------------------------------------------
# Birds (G084001..G084004)


def bird(colour, belly="#fff4d6"):
    def draw(d, fr):
        flap = [0, -35, -10, 20][fr]
        body = _ball(d, 46, 52, 28, colour)
        tummy = ellipse(50, 62, 16, 13, fill=belly)
        wing = ellipse(36, 54, 15, 9, fill=darken(colour, 0.12), **_stroke(colour),
                       transform=f"rotate({f(flap - 10)} 46 52)")
        tail = polygon([(18, 50), (6, 40), (8, 58)], fill=darken(colour, 0.12), **_stroke(colour))
        beak = polygon([(72, 48), (84, 52), (72, 56)], fill="#ff9e1f", **_stroke("#ff9e1f", 1.4))
        crest = path("M44,25 q2,-10 8,-6 q-2,4 -2,7", fill=darken(colour, 0.1), **_stroke(colour,
                                                                                          1.6))
        feet = "".join(path(f"M{x},79 l0,6 m-3,0 l6,0", stroke="#ff9e1f", stroke_width=2.2,
                            stroke_linecap="round", fill="none") for x in (42, 52))
        eye = (path("M56,43 q4,3 8,0", fill="none", stroke=INK, stroke_width=2,
                    stroke_linecap="round") if fr == 1 else
               circle(60, 44, 4, fill=INK) + circle(61.3, 42.7, 1.3, fill="#ffffff"))
        cheek = ellipse(64, 53, 4, 2.5, fill="#ff8fa8", opacity=0.6)
        return feet + tail + crest + body + tummy + wing + beak + eye + cheek

    return draw


# ---------------------------------------------------------------------------------------------
# Single gifts of their surahs


def alarm_clock(d, fr):
    col = "#4fb6ff"
    shake = [0, -1.5, 0, 1.5][fr]
    bells = "".join(circle(48 + s * 22 + shake, 20, 9, fill="#ffcf24", **_stroke("#ffcf24"))
                    for s in (-1, 1))
    legs = "".join(line(48 + s * 16, 76, 48 + s * 24, 86, stroke=darken(col, 0.4),
                        stroke_width=4, stroke_linecap="round") for s in (-1, 1))
    body = _ball(d, 48, 52, 30, col)
    dial = circle(48, 52, 22, fill="#ffffff", **_stroke(col, 1.6))
    hour = line(48, 52, 48 + 9 * math.cos(math.radians(-90 + fr * 30)),
                52 + 9 * math.sin(math.radians(-90 + fr * 30)), stroke=INK, stroke_width=3,
                stroke_linecap="round")
    minute = line(48, 52, 48 + 15 * math.cos(math.radians(fr * 90)),
                  52 + 15 * math.sin(math.radians(fr * 90)), stroke="#ff5a7a", stroke_width=2.2,
                  stroke_linecap="round")
    ticks = "".join(circle(48 + 18 * math.cos(a), 52 + 18 * math.sin(a), 1.5, fill=INK)
                    for a in [i * math.pi / 2 for i in range(4)])
    return (legs + bells + body + dial + ticks + hour + minute + circle(48, 52, 2.5, fill=INK)
            + ellipse(38, 62, 3, 2, fill="#ff8fa8", opacity=0.6)
            + ellipse(58, 62, 3, 2, fill="#ff8fa8", opacity=0.6))


def elephant(d, fr):
    col = "#8ea8e0"
    swing = [0, -12, 0, 12][fr]
    ears = "".join(ellipse(48 + s * 26, 46, 16, 20, fill=lighten(col, 0.1), **_stroke(col))
                   + ellipse(48 + s * 26, 46, 9, 13, fill="#ffc6d8") for s in (-1, 1))
    head = _ball(d, 48, 44, 24, col)
    trunk = path("M42,56 C40,70 44,82 56,82", fill="none", stroke=darken(col, 0.45),
                 stroke_width=13, stroke_linecap="round",
                 transform=f"rotate({f(swing)} 44 58)")
    trunk_in = path("M42,56 C40,70 44,82 56,82", fill="none", stroke=col, stroke_width=9,
                    stroke_linecap="round", transform=f"rotate({f(swing)} 44 58)")
    return ears + trunk + trunk_in + head + face(48, 40, 1.0, blink=fr == 1, mouth=None)


def pebble_bird(colour):
    inner = bird(colour)

    def draw(d, fr):
        stone = ellipse(72, 76, 7, 5.5, fill="#c8a27a", **_stroke("#c8a27a", 1.6))
        return inner(d, fr) + stone

    return draw


def palm(d, fr):
    sway = [0, -4, 0, 4][fr]
    trunk = path(f"M46,88 Q44,60 {48 + sway},30", fill="none", stroke="#a8743e", stroke_width=9,
                 stroke_linecap="round")
    rings = "".join(path(f"M{40 + i * 0.3},{80 - i * 12} q6,3 12,0", fill="none",
                         stroke="#7a5028", stroke_width=1.6) for i in range(4))
    leaves = []
    for a in (-160, -120, -70, -20, 20):
        leaves.append(path(f"M{48 + sway},30 q16,-12 34,2 q-18,-4 -34,-2Z", fill="#4cc35a",
                           **_stroke("#4cc35a", 1.8),
                           transform=f"rotate({f(a + 90 + sway)} {48 + sway} 30)"))
    dates = "".join(circle(48 + sway + dx, 36, 4, fill="#c2562a", **_stroke("#c2562a", 1.2))
                    for dx in (-5, 3))
    return trunk + rings + "".join(leaves) + dates


def camel(d, fr):
    col = "#e0a85a"
    step = [0, 4, 0, -4][fr]
    legs = "".join(line(x, 64, x + (step if i % 2 else -step), 88, stroke=darken(col, 0.2),
                        stroke_width=6, stroke_linecap="round")
                   for i, x in enumerate((28, 38, 56, 66)))
    body = path("M18,60 C16,40 30,30 38,40 C42,26 56,26 60,42 C64,48 68,56 68,60 "
                "C66,68 22,70 18,60Z",
                fill=d.rad([lighten(col, 0.35), col], cx=0.45, cy=0.3, r=0.8), **_stroke(col))
    neck = path("M64,54 C74,46 70,26 78,20 C86,16 92,26 86,30 C82,32 80,40 78,52Z",
                fill=col, **_stroke(col))
    saddle = path("M32,38 Q40,32 48,44 L34,48Z", fill="#e8405a", opacity=0.9)
    eye = (path("M79,22 q2,2 4,0", fill="none", stroke=INK, stroke_width=1.6,
                stroke_linecap="round") if fr == 1 else circle(81, 22, 2.2, fill=INK))
    return legs + body + saddle + neck + eye + ellipse(86, 27, 2.5, 1.6, fill="#ff8fa8")


def treat(kind):
    def draw(d, fr):
        if kind == "heart":
            s = 30 if fr != 2 else 32
            col = "#ff4f8b"
            return (path(heart_path(48, 50, s), fill=d.rad([lighten(col, 0.4), col], cx=0.4,
                                                           cy=0.35, r=0.75), **_stroke(col))
                    + shine(34, 34, 7, 4) + face(48, 50, 1.05, blink=fr == 1)
                    + _twinkles(fr, [(80, 18, 6), (14, 22, 5)]))
        if kind == "gift":
            col = "#5ac8fa"
            lid = [0, -3, 0, -1][fr]
            box = rect(20, 42, 56, 42, 6, fill=d.lin([lighten(col, 0.3), col]), **_stroke(col))
            top = rect(16, 30 + lid, 64, 14, 5, fill=lighten(col, 0.1), **_stroke(col))
            ribbon = (rect(44, 42, 8, 42, 0, fill="#ff5a7a")
                      + rect(44, 30 + lid, 8, 14, 0, fill="#ff5a7a"))
            bow = (ellipse(38, 26 + lid, 10, 6, fill="#ff5a7a", **_stroke("#ff5a7a", 1.8),
                           transform=f"rotate(-20 38 {26 + lid})")
                   + ellipse(58, 26 + lid, 10, 6, fill="#ff5a7a", **_stroke("#ff5a7a", 1.8),
                             transform=f"rotate(20 58 {26 + lid})")
                   + circle(48, 28 + lid, 4.5, fill="#ff8fa8"))
            return box + top + ribbon + bow + face(48, 62, 0.95, blink=fr == 1) + _twinkles(
                fr, [(82, 22, 6), (14, 28, 5)])
        if kind == "cupcake":
            cream = "#ffb3d9"
            cup = path("M24,54 L72,54 L64,86 L32,86Z", fill=d.lin(["#ffd36b", "#f0a830"], 0, 0, 1,
                                                                  0), **_stroke("#f0a830"))
            folds = "".join(line(x, 56, x - (x - 48) * 0.2, 84, stroke="#d08a1a",
                                 stroke_width=1.4) for x in (34, 42, 50, 58, 66))
            top = path("M18,56 C12,44 24,36 30,38 C30,24 46,18 52,28 C62,20 78,30 72,40 "
                       "C84,42 82,58 74,56Z", fill=d.rad(["#ffffff", cream], cx=0.4, cy=0.3),
                       **_stroke(cream))
            cherry = circle(50 + [0, -1, 0, 1][fr], 20, 6, fill="#ff3d5e",
                            **_stroke("#ff3d5e", 1.6))
            sprinkles = "".join(rect(x, y, 5, 2, 1, fill=c, transform=f"rotate({r} {x} {y})")
                                for x, y, r, c in [(30, 46, 30, "#5ac8fa"), (44, 40, -20,
                                                                             "#ffe14a"),
                                                   (58, 44, 50, "#7ad97a"), (66, 50, -30,
                                                                             "#9b5de5")])
            return cup + folds + top + sprinkles + cherry + face(48, 70, 0.85, blink=fr == 1)
        if kind == "icecream":
            cone = polygon([(30, 48), (66, 48), (48, 90)], fill="#f2b45a", **_stroke("#f2b45a"))
            grid = "".join(line(34 + i * 8, 48, 48 + (i - 2) * 2, 86, stroke="#c8852a",
                                stroke_width=1.2) for i in range(5))
            scoops = (_ball(d, 48, 26, 16, "#7ad9c8") + _ball(d, 38, 42, 15, "#ff9ec4")
                      + _ball(d, 58, 42, 15, "#fff0a0"))
            drip = ellipse(44 + fr, 56, 3, 5 + fr % 2, fill="#ff9ec4")
            return cone + grid + scoops + drip + face(48, 28, 0.8, blink=fr == 1)
        if kind == "lollipop":
            stick = rect(45, 50, 6, 40, 3, fill="#f4f0ff", **_stroke("#c8b8f0", 1.4))
            cols = ["#ff5a7a", "#ffcf24", "#5ac8fa", "#7ad97a"]
            swirl = []
            for i in range(4):
                swirl.append(path(f"M48,34 m-{26 - i * 6},0 a{26 - i * 6},{26 - i * 6} 0 1 0 "
                                  f"{2 * (26 - i * 6)},0 a{26 - i * 6},{26 - i * 6} 0 1 0 "
                                  f"-{2 * (26 - i * 6)},0Z", fill=cols[(i + fr) % 4]))
            edge = circle(48, 34, 26, fill="none", **_stroke("#ff5a7a"))
            return stick + "".join(swirl) + edge + shine(38, 24, 6, 3.5) + face(48, 36, 0.85,
                                                                                blink=fr == 1)
        if kind == "donut":
            col = "#e8a060"
            dough = circle(48, 50, 32, fill=col, **_stroke(col))
            icing = path("M48,22 C66,20 80,34 78,50 C80,60 72,62 70,70 C64,78 56,74 48,78 "
                         "C38,80 30,74 24,68 C18,60 16,52 18,44 C20,30 34,22 48,22Z",
                         fill=d.rad(["#ffd0ea", "#ff8fc8"], cx=0.4, cy=0.35))
            hole = circle(48, 50, 10, fill="#ffffff", stroke=darken(col, 0.4), stroke_width=2.2)
            sprinkles = "".join(rect(48 + 22 * math.cos(a), 50 + 22 * math.sin(a), 6, 2.2, 1.1,
                                     fill=["#5ac8fa", "#ffe14a", "#7ad97a", "#ffffff"][i % 4],
                                     transform=f"rotate({f(math.degrees(a) + 40 + fr * 20)} "
                                     f"{f(48 + 22 * math.cos(a))} {f(50 + 22 * math.sin(a))})")
                                for i, a in enumerate([k * math.pi / 5 + 0.3 for k in range(10)]))
            return dough + icing + sprinkles + hole
        if kind == "cookie":
            col = "#e8b06a"
            body = path(
                "M48,18 C66,16 82,32 80,50 C82,68 66,82 48,82 C30,84 14,68 16,50 "
                "C14,32 30,18 48,18Z", fill=d.rad([lighten(col, 0.3), col], cx=0.4, cy=0.35),
                **_stroke(col))
            chips = "".join(ellipse(x, y, 3.4, 2.8, fill="#6a3a1a")
                            for x, y in [(30, 36), (62, 32), (68, 58), (34, 66), (52, 72),
                                         (26, 52)])
            crumb = circle(84, 74 - fr * 2, 2.4, fill=col) if fr else ""
            return body + chips + crumb + face(48, 50, 1.05, blink=fr == 1)
        raise ValueError(kind)

    return draw


def kite(d, fr):
    cols = ["#ff5a7a", "#ffcf24", "#5ac8fa", "#7ad97a"]
    top, right, bottom, left = (48, 8), (80, 38), (48, 72), (16, 38)
    centre = (48, 38)
    quads = [(top, right), (right, bottom), (bottom, left), (left, top)]
    body = "".join(polygon([centre, a, b], fill=cols[(i + (fr == 2)) % 4]) for i, (a, b) in
                   enumerate(quads))
    edge = polygon([top, right, bottom, left], fill="none", **_stroke("#c23a5a"))
    sway = [0, -5, 0, 5][fr]
    tail = path(f"M48,72 q{f(-8 + sway)},8 0,14 t{f(sway)},10", fill="none", stroke="#8a7aa8",
                stroke_width=1.8)
    bows = "".join(polygon([(48 + sway * k * 0.3 - 5, 80 + k * 7), (48 + sway * k * 0.3 + 5,
                                                                      76 + k * 7),
                            (48 + sway * k * 0.3 + 5, 84 + k * 7), (48 + sway * k * 0.3 - 5,
                                                                    80 + k * 7)],
                           fill=cols[k % 4]) for k in range(2))
    return tail + bows + body + edge + face(48, 40, 0.9, blink=fr == 1, cheeks="#ffffff")


def trophy(d, fr):
    col = "#ffc21f"
    handles = "".join(path(f"M{48 + s * 22},26 q{s * 16},0 {s * 12},18 q{-s * 4},8 {-s * 14},10",
                           fill="none", stroke=darken(col, 0.2), stroke_width=5,
                           stroke_linecap="round") for s in (-1, 1))
    cup = path("M24,18 L72,18 C72,50 60,60 48,60 C36,60 24,50 24,18Z",
               fill=d.lin([lighten(col, 0.5), col, darken(col, 0.1)], 0, 0, 1, 0), **_stroke(col))
    stem = rect(42, 58, 12, 12, 2, fill=darken(col, 0.05), **_stroke(col))
    base = rect(28, 70, 40, 14, 4, fill="#a86a3a", **_stroke("#a86a3a"))
    star = path(rounded_star(48, 36, 10, 5, 5), fill="#ffffff", opacity=0.85)
    return (handles + cup + stem + base + star + shine(32, 28, 3, 8, rotation=0)
            + _twinkles(fr, [(80, 14, 7), (14, 20, 6), (78, 60, 5)]))


def flower_pot(d, fr):
    """G111001 without its flower: the flower is the inner clip FLOWER, drawn separately."""
    col = "#e8763a"
    pot = path("M26,56 L70,56 L64,88 L32,88Z", fill=d.lin([lighten(col, 0.25), col], 0, 0, 1, 0),
               **_stroke(col))
    rim = rect(22, 50, 52, 10, 4, fill=lighten(col, 0.1), **_stroke(col))
    soil = ellipse(48, 52, 22, 3, fill="#7a4a2a")
    return pot + rim + soil + face(48, 72, 0.9, blink=fr == 1)


def pot_flower(d, fr):
    """The inner clip FLOWER of G111001: a flower on its stem that opens and spins when tapped.

    Drawn on the gift's own 96 x 96 canvas so that the clip stands at the gift's centre.
    """
    open_ = [0.55, 0.75, 0.95, 1.1][fr]
    spin = fr * 18
    cx, cy = 48, 26
    stem = path("M48,54 L48,32", stroke="#3fae4a", stroke_width=4.5, stroke_linecap="round")
    leaves = _leaf(47, 46, -150, 0.85, "#58c35a") + _leaf(49, 42, -30, 0.85, "#58c35a")
    petals = "".join(ellipse(cx, cy - 13 * open_, 7 * open_ + 2.5, 10 * open_ + 3,
                             fill=["#ff5ab0", "#ff9ed2"][i % 2], **_stroke("#ff5ab0", 1.6),
                             transform=f"rotate({f(i * 45 + spin)} {cx} {cy})") for i in range(8))
    centre = circle(cx, cy, 7 + 2.5 * open_, fill="#ffd93b", **_stroke("#ffb020", 1.6))
    centre += face(cx, cy + 1, 0.45 + 0.15 * open_, blink=fr == 1, cheeks=None)
    return stem + leaves + petals + centre


def crescent(d, fr):
    col = "#ffe066"
    moon = path("M58,12 A36,36 0 1 0 84,62 A28,28 0 1 1 58,12Z",
                fill=d.rad([lighten(col, 0.5), col], cx=0.3, cy=0.4, r=0.8), **_stroke("#f0b020"))
    return (moon + face(38, 52, 0.95, blink=fr == 1)
            + _twinkles(fr, [(74, 26, 7), (62, 42, 4.5), (84, 14, 4)], colour="#fff6b0"))


def planet(d, fr):
    col = "#ff8a5c"
    tilt = [-18, -22, -18, -14][fr]
    back = path("M8,50 A40,11 0 0 1 88,50", fill="none", stroke="#9b7bff", stroke_width=6,
                stroke_linecap="round", transform=f"rotate({tilt} 48 50)")
    front = path("M8,50 A40,11 0 0 0 88,50", fill="none", stroke="#b8a0ff", stroke_width=6,
                 stroke_linecap="round", transform=f"rotate({tilt} 48 50)")
    return (back + _ball(d, 48, 50, 26, col) + face(48, 48, 0.95, blink=fr == 1) + front
            + _twinkles(fr, [(84, 16, 5), (12, 80, 5)]))


def rocket(d, fr):
    col = "#f4f0ff"
    flame = [20, 26, 22, 28][fr]
    fire = path(f"M40,72 Q48,{72 + flame} 56,72Z", fill="#ffa62b") + path(
        f"M44,72 Q48,{72 + flame * 0.6} 52,72Z", fill="#ffe14a")
    fins = (polygon([(34, 52), (22, 72), (36, 70)], fill="#ff5a7a", **_stroke("#ff5a7a"))
            + polygon([(62, 52), (74, 72), (60, 70)], fill="#ff5a7a", **_stroke("#ff5a7a")))
    body = path("M48,6 C64,20 64,52 60,72 L36,72 C32,52 32,20 48,6Z",
                fill=d.lin(["#ffffff", col, "#c8c0e8"], 0, 0, 1, 0), **_stroke("#9a90c8"))
    window = circle(48, 36, 9, fill="#5ac8fa", stroke="#9a90c8", stroke_width=3)
    return (fire + fins + body + window + face(48, 37, 0.55, blink=fr == 1, cheeks=None)
            + _twinkles(fr, [(14, 20, 5), (82, 30, 5)]))


def comet(d, fr):
    col = "#7ad9ff"
    tail = path("M60,34 Q30,40 6,74 Q34,58 66,56Z",
                fill=d.lin([(col, 0.0), (col, 0.9)], 0, 1, 1, 0))
    tail2 = path("M58,30 Q40,24 18,30 Q40,38 62,42Z",
                 fill=d.lin([("#ffffff", 0.0), ("#ffffff", 0.9)], 0, 0, 1, 0))
    head = path(rounded_star(62, 42, 30 + (fr == 2) * 2, 16, 5, -90 + fr * 6, 0.3),
                fill=d.rad(["#ffffff", "#ffe066"], cx=0.4, cy=0.35), **_stroke("#f0b020"))
    return tail + tail2 + head + face(62, 45, 0.9, blink=fr == 1)


def sunrise(d, fr):
    rise = [0, -2, -4, -2][fr]
    sky = circle(48, 48, 38, fill=d.lin(["#ffb3d9", "#ffd36b"]), **_stroke("#ff9a6a"))
    sunb = circle(48, 56 + rise, 18, fill="#fff0a0", stroke="#ffb020", stroke_width=2)
    rays = "".join(line(48 + 24 * math.cos(a), 56 + rise + 24 * math.sin(a),
                        48 + 30 * math.cos(a), 56 + rise + 30 * math.sin(a), stroke="#ffffff",
                        stroke_width=3, stroke_linecap="round")
                   for a in [math.pi + k * math.pi / 6 for k in range(1, 6)])
    hill = path("M12,64 Q34,50 52,62 Q68,54 86,64 A38,38 0 0 1 12,64Z", fill="#5ccf7a",
                stroke="#3a9a5a", stroke_width=2)
    return sky + rays + sunb + face(48, 54 + rise, 0.7, blink=fr == 1) + hill


def lantern(d, fr):
    col = "#ffb020"
    glow = circle(48, 54, 36, fill=d.rad([("#fff3a0", 0.7 if fr % 2 else 0.5),
                                          ("#fff3a0", 0.0)]))
    hook = path("M48,8 L48,18", stroke="#8a5a2a", stroke_width=3, stroke_linecap="round")
    ring = circle(48, 8, 4, fill="none", stroke="#8a5a2a", stroke_width=2.5)
    cap = path("M32,26 Q48,12 64,26Z", fill="#e84a5a", **_stroke("#e84a5a"))
    body = path("M32,26 C20,40 20,66 34,78 L62,78 C76,66 76,40 64,26Z",
                fill=d.rad(["#fff6c0", col], cx=0.5, cy=0.5, r=0.6), **_stroke(col))
    ribs = "".join(path(f"M{x},26 Q{48 + (x - 48) * 1.5},52 {48 + (x - 48) * 0.9},78",
                        fill="none", stroke=darken(col, 0.15), stroke_width=1.5)
                   for x in (40, 48, 56))
    base = rect(34, 76, 28, 8, 3, fill="#e84a5a", **_stroke("#e84a5a"))
    tassel = path("M48,84 L48,92", stroke="#e84a5a", stroke_width=3, stroke_linecap="round")
    star = path(rounded_star(48, 54, 9 + (fr == 2), 4.5, 5), fill="#ffffff", opacity=0.9)
    return glow + ring + hook + tassel + body + ribs + cap + base + star


def butterfly(d, fr):
    flap = [1.0, 0.65, 0.35, 0.7][fr]
    wings = []
    for s in (-1, 1):
        up = ellipse(48 + s * 18 * flap, 36, 18 * flap, 16, fill=d.rad(["#ffd0f0", "#ff6fc8"]),
                     **_stroke("#e04aa8"))
        low = ellipse(48 + s * 14 * flap, 62, 13 * flap, 12, fill=d.rad(["#d0f0ff", "#5ab8ff"]),
                      **_stroke("#3a8ae0"))
        dot = circle(48 + s * 20 * flap, 34, 4 * flap, fill="#ffffff", opacity=0.8)
        wings += [up, low, dot]
    body = ellipse(48, 50, 5, 22, fill="#5a3a8a")
    head = circle(48, 26, 8, fill="#5a3a8a")
    ant = "".join(path(f"M{48 + s * 3},20 q{s * 6},-10 {s * 12},-10", fill="none",
                       stroke="#5a3a8a", stroke_width=2, stroke_linecap="round")
                  + circle(48 + s * 15, 10, 2.5, fill="#5a3a8a") for s in (-1, 1))
    eyes = ("".join(path(f"M{48 + s * 3 - 2},26 q2,1.5 4,0", fill="none", stroke="#ffffff",
                         stroke_width=1.3) for s in (-1, 1)) if fr == 1 else
            "".join(circle(48 + s * 3, 26, 1.6, fill="#ffffff") for s in (-1, 1)))
    return "".join(wings) + ant + body + head + eyes


def ladybug(d, fr):
    col = "#ff3b3b"
    legs = "".join(line(48 + s * 20, 40 + k * 14, 48 + s * 34, 36 + k * 16 + [0, 2, 0, -2][fr],
                        stroke=INK, stroke_width=2.4, stroke_linecap="round")
                   for s in (-1, 1) for k in range(3))
    shell = circle(48, 56, 28, fill=d.rad([lighten(col, 0.4), col], cx=0.4, cy=0.35),
                   **_stroke(col))
    split = line(48, 30, 48, 84, stroke=INK, stroke_width=2.4)
    spots = "".join(circle(x, y, 5, fill=INK) for x, y in [(36, 48), (60, 48), (34, 66),
                                                           (62, 66), (48, 76)])
    head = circle(48, 28, 13, fill=INK)
    eyes = (face(48, 27, 0.6, blink=fr == 1, ink="#ffffff", cheeks="#ff8fa8"))
    return legs + shell + split + spots + head + eyes


def bee(d, fr):
    flap = [0, -25, 0, 15][fr]
    wings = "".join(ellipse(48 + s * 12, 26, 12, 16, fill="#e6f6ff", opacity=0.9,
                            **_stroke("#8fc8f0", 1.6),
                            transform=f"rotate({f(s * (20 + flap))} {48 + s * 4} 38)")
                    for s in (-1, 1))
    body = ellipse(48, 56, 30, 24, fill=d.rad(["#fff3a0", "#ffd21f"], cx=0.4, cy=0.35),
                   **_stroke("#e0a010"))
    stripes = "".join(path(f"M{x},34 Q{x + 6},56 {x},78", fill="none", stroke=INK,
                           stroke_width=6, stroke_linecap="round") for x in (54, 68))
    sting = polygon([(78, 56), (88, 54), (78, 60)], fill=INK)
    return wings + sting + body + stripes + face(34, 54, 0.95, blink=fr == 1)


def snail(d, fr):
    stretch = [0, 2, 4, 2][fr]
    foot = path(f"M8,80 Q10,70 24,70 L{74 + stretch},70 Q{86 + stretch},70 {86 + stretch},56 "
                f"L{90 + stretch},56 Q{92 + stretch},82 {74 + stretch},82 L14,82Z",
                fill="#b8e08a", **_stroke("#7ac04a"))
    shell = circle(40, 50, 26, fill=d.rad(["#ffd0a8", "#ff8a5c"], cx=0.4, cy=0.35),
                   **_stroke("#e0603a"))
    spiral = path("M40,50 m0,-4 a4,4 0 1 1 -4,4 a8,8 0 1 1 8,8 a13,13 0 1 1 -13,-13 "
                  "a18,18 0 1 1 18,18", fill="none", stroke="#e0603a", stroke_width=2.4,
                  stroke_linecap="round")
    horns = "".join(path(f"M{82 + stretch + dx},56 l{dx * 0.5 + 2},-16", stroke="#7ac04a",
                         stroke_width=2.4, stroke_linecap="round")
                    + circle(84 + stretch + dx * 1.5, 40, 3, fill="#7ac04a")
                    for dx in (-4, 4))
    eye = (path(f"M{80 + stretch},62 q2,2 4,0", fill="none", stroke=INK, stroke_width=1.6)
           if fr == 1 else circle(82 + stretch, 62, 2, fill=INK))
    return foot + horns + shell + spiral + eye


def caterpillar(d, fr):
    wave = [0, 1, 2, 3][fr]
    cols = ["#7ad97a", "#5ccf5a"]
    segs = []
    for i in range(4, -1, -1):
        x = 18 + i * 15
        y = 62 - 6 * math.sin((i + wave) * math.pi / 2)
        if i == 4:
            continue
        segs.append(_ball(d, x, y, 12, cols[i % 2]))
    hx, hy = 78, 50 - 6 * math.sin((4 + wave) * math.pi / 2) * 0.3
    head = _ball(d, hx, hy, 15, "#ff9ec4")
    feelers = "".join(path(f"M{hx + s * 4},{hy - 12} l{s * 4},-10", stroke=INK, stroke_width=2,
                           stroke_linecap="round") + circle(hx + s * 8, hy - 23, 2.5, fill=INK)
                      for s in (-1, 1))
    return "".join(segs) + feelers + head + face(hx, hy + 1, 0.75, blink=fr == 1)


# ---------------------------------------------------------------------------------------------
# The table: asset name -> (drawing, motion)

# Motions: (rotation, dx, dy, scale) for each frame, applied about the canvas centre.
WOBBLE = [(0, 0, 0, 1), (-6, 0, -1, 1), (0, 0, -3, 1.03), (6, 0, -1, 1)]
BOUNCE = [(0, 0, 0, 1), (0, 0, -3, 1.02), (0, 0, -5, 1.04), (0, 0, -3, 1.02)]
FLOAT = [(0, 0, 0, 1), (-3, -1, -3, 1), (0, 0, -5, 1), (3, 1, -3, 1)]
SWIM = [(0, 0, 0, 1), (-4, -2, -1, 1), (0, -3, 0, 1), (4, -2, 1, 1)]
SPIN = [(0, 0, 0, 1), (-10, 0, 0, 1.02), (0, 0, -2, 1.05), (10, 0, 0, 1.02)]
STILL = [(0, 0, 0, 1)] * 4


def _table():
    t = {}
    t["G001001"] = (None, STILL, "a garland of soap bubbles round the verse card")
    t["G001002"] = (shining_star, SPIN, "a shining star with a smile")
    for i, (c, n) in enumerate([("#ff4f6a", "red"), ("#4fa8ff", "blue"), ("#55d46a", "green"),
                                ("#ffc93b", "yellow")], 1):
        t[f"G078{i:03d}"] = (balloon(c), FLOAT, f"a {n} balloon")
    fruit = [(apple, "an apple"), (pear, "a pear"), (orange, "an orange"),
             (cherries, "two cherries"), (grapes, "grapes"), (banana, "a banana"),
             (strawberry, "a strawberry"), (watermelon, "a watermelon slice"), (lemon, "a lemon"),
             (peach, "a peach"), (plum, "a plum"), (kiwi, "a kiwi")]
    for i, (fn, n) in enumerate(fruit, 1):
        t[f"G079{i:03d}"] = (fn, WOBBLE, n)
    animals = [(cat, "a cat"), (dog, "a puppy"), (rabbit, "a bunny"), (bear, "a teddy bear"),
               (lion, "a lion"), (owl, "an owl"), (chick, "a chick"), (frog, "a frog"),
               (panda, "a panda"), (fox, "a fox"), (mouse, "a mouse"), (penguin, "a penguin")]
    for i, (fn, n) in enumerate(animals, 1):
        t[f"G080{i:03d}"] = (fn, BOUNCE, n)
    flowers = [(flower("#ffffff", "#ffc21f", "thin", 10), "a daisy"),
               (flower("#ffd21f", "#a8643a", "thin", 12), "a sunflower"),
               (flower("#ff4f6a", "#000000", "tulip"), "a tulip"),
               (flower("#ff8fc8", "#ffe14a", "round", 6), "a pink flower"),
               (flower("#6fa8ff", "#ffffff", "round", 5), "a blue flower"),
               (flower("#b07aff", "#ffd21f", "heart", 5), "a violet flower"),
               (flower("#ff9a2a", "#ff5a2a", "round", 8), "a marigold"),
               (flower("#ff5aa0", "#ffd0e8", "heart", 6), "a heart-petal flower")]
    for i, (fn, n) in enumerate(flowers, 1):
        t[f"G081{i:03d}"] = (fn, WOBBLE, n)
    t["G082001"] = (sun, SPIN, "a smiling sun")
    fishes = [("#ff8a2a", "#ffffff"), ("#4fb6ff", "#ffe14a"), ("#ff5aa0", "#ffffff"),
              ("#55d46a", "#fff0a0"), ("#9b6aff", "#ffd0ff"), ("#ffc21f", "#ff7a2a"),
              ("#2ad0c0", "#ffffff"), ("#ff4f4f", "#ffe0a0")]
    for i, (c, s) in enumerate(fishes, 1):
        t[f"G083{i:03d}"] = (fish(c, s), SWIM, "a fish")
    birds = [("#4fb6ff", "#fff4d6"), ("#ff7a9a", "#fff0f4"), ("#7ad97a", "#fffbe0"),
             ("#ffb020", "#fff7e0")]
    for i, (c, b) in enumerate(birds, 1):
        t[f"G084{i:03d}"] = (bird(c, b), FLOAT, "a little bird")
    t["G103001"] = (alarm_clock, WOBBLE, "a smiling alarm clock")
    t["G105001"] = (elephant, BOUNCE, "a little elephant")
    for i, c in enumerate(["#ff9a3a", "#2ac0c0", "#9b6aff"], 2):
        t[f"G105{i:03d}"] = (pebble_bird(c), FLOAT, "a bird carrying a pebble")
    t["G105005"] = (palm, WOBBLE, "a date palm")
    t["G106001"] = (camel, BOUNCE, "a camel of the caravan")
    treats = [("heart", "a heart"), ("gift", "a present"), ("cupcake", "a cupcake"),
              ("icecream", "an ice cream"), ("lollipop", "a lollipop"), ("donut", "a doughnut"),
              ("cookie", "a cookie")]
    for i, (k, n) in enumerate(treats, 1):
        t[f"G107{i:03d}"] = (treat(k), BOUNCE, n)
    t["G109001"] = (kite, FLOAT, "a kite")
    t["G110001"] = (trophy, BOUNCE, "a golden cup")
    t["G111001"] = (flower_pot, BOUNCE, "a flower pot whose flower (inner clip FLOWER) blooms")
    t["G112001"] = (crescent, FLOAT, "a crescent moon")
    t["G112002"] = (planet, FLOAT, "a ringed planet")
    t["G112003"] = (rocket, FLOAT, "a rocket")
    t["G112004"] = (comet, FLOAT, "a comet")
    t["G113001"] = (sunrise, STILL, "the sun rising at daybreak")
    t["G113002"] = (lantern, WOBBLE, "a glowing lantern")
    bugs = [(butterfly, "a butterfly"), (ladybug, "a ladybird"), (bee, "a bee"),
            (snail, "a snail"), (caterpillar, "a caterpillar")]
    for i, (fn, n) in enumerate(bugs, 1):
        t[f"G114{i:03d}"] = (fn, WOBBLE, n)
    return t


GIFTS = _table()

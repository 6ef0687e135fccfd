"""Frames of the gifts and of the stars animation, as SVG documents."""

import json
import math

from . import gifts
from .svg import (INK, Defs, circle, document, ellipse, f, face, group, path, rect, rounded_star,
                  sparkle, lighten, darken, shine)

# How many display ticks each frame of a gift is held: four frames at 30 ticks a second would
# flicker, held for four ticks they make a gentle half-second loop.
GIFT_HOLD = 4


def gift_frame(name, frame):
    draw, motion, _ = gifts.GIFTS[name]
    d = Defs()
    rot, dx, dy, sc = motion[frame]
    c = gifts.C
    transform = (f"translate({f(c + dx)} {f(c + dy)}) rotate({f(rot)}) scale({f(sc)}) "
                 f"translate({-c} {-c})")
    body = group(group(draw(d, frame), transform=transform), filter=d.sticker())
    return document(gifts.SIZE, gifts.SIZE, body, d, title=f"{name} frame {frame + 1}")


def flower_frame(frame):
    """The inner FLOWER clip of G111001."""
    d = Defs()
    body = group(gifts.pot_flower(d, frame), filter=d.sticker(2, 1.5))
    return document(gifts.SIZE, gifts.SIZE, body, d, title=f"G111001 FLOWER frame {frame + 1}")


# ---------------------------------------------------------------------------------------------
# G001001, the opening verse's gift of the unshuffled surahs: it stands on slot 0, the verse
# picture's marker, while the opening verse is read, so it is two garlands of soap bubbles, above
# and below the verse card, clear of the words. Surahs 97 and 113 show their gifts at 0.85, so
# the garlands keep out of the verse's ink (56 above and below the centre) at that scale too.

GARLAND_INNER = 66   # the garlands' ink starts this far above and below the registration point
GARLAND_DEPTH = 14
FRAME_HALF_W = 402
FRAME_TOP = GARLAND_INNER + GARLAND_DEPTH - 2
FRAME_BOTTOM = GARLAND_INNER + GARLAND_DEPTH + 4


def _soap(d, x, y, r, tint):
    rim = d.rad([("#ffffff", 0.05), (tint, 0.3), (tint, 0.8)], cx=0.5, cy=0.5, r=0.5)
    return (circle(x, y, r, fill=rim, stroke=darken(tint, 0.25), stroke_width=max(1, r / 6),
                   stroke_opacity=0.85)
            + shine(x - r * 0.35, y - r * 0.38, r * 0.32, r * 0.2, opacity=0.9))


def verse_frame(frame):
    d = Defs()
    w, h = 2 * FRAME_HALF_W, FRAME_TOP + FRAME_BOTTOM
    cx, cy = FRAME_HALF_W, FRAME_TOP  # the registration point: the verse picture's centre
    tints = ["#9ad8ff", "#ff9ee6", "#b6f0a0", "#ffe08a", "#c8b0ff"]
    out = []
    top = cy - GARLAND_INNER - 6
    bottom = cy + GARLAND_INNER + 7
    # A string along the top, small bubbles that bob in turn, with a bigger one at each end.
    for i in range(31):
        x = -375 + i * 25
        bob = [0, -1, 0, 1][(frame + i) % 4]
        r = 3.6 + ((i + frame) % 3) * 0.7
        out.append(_soap(d, cx + x, top + bob, r, tints[i % 5]))
    # A fuller one along the bottom, looping down to a bow in the middle.
    for i in range(27):
        x = -364 + i * 28
        if abs(x) < 30:
            continue
        bob = [0, 1, 0, -1][(frame + i) % 4]
        r = 4.6 + ((i + frame) % 3) * 0.7
        out.append(_soap(d, cx + x, bottom + bob, r, tints[(i + 2) % 5]))
    for side in (-1, 1):
        out.append(_soap(d, cx + side * 392, top, 6.5, tints[1 if side < 0 else 3]))
        out.append(_soap(d, cx + side * 390, bottom - 1, 7.5, tints[0 if side < 0 else 2]))
        out.append(_soap(d, cx + side * 15, bottom + 1, 6.5 + (frame == (1 if side < 0 else 3)),
                         tints[4 if side < 0 else 1]))
    out.append(_soap(d, cx, bottom, 7.5, tints[0]))
    for i, x in enumerate((-300, -120, 60, 240, -210, 150)):
        if (i + frame) % 2 == 0:
            y = top if i < 4 else bottom + 2
            out.append(sparkle(cx + x + 12, y, 5, fill="#fff6b0"))
    return document(w, h, "".join(out), d, title=f"G001001 frame {frame + 1}: garlands of "
                                                  "bubbles above and below the verse")


def verse_frame_registration():
    return json.dumps({"rx": FRAME_HALF_W, "ry": FRAME_TOP}) + "\n"


def gift_svgs():
    """(relative path, svg) of every gift frame."""
    out = []
    for name in gifts.GIFTS:
        for fr in range(gifts.FRAMES):
            if name == "G001001":
                out.append((f"gifts/{name}/{name}_{fr + 1}.svg", verse_frame(fr)))
                out.append((f"gifts/{name}/{name}_{fr + 1}.reg.json", verse_frame_registration()))
                continue
            out.append((f"gifts/{name}/{name}_{fr + 1}.svg", gift_frame(name, fr)))
    for fr in range(gifts.FRAMES):
        out.append((f"gifts/G111001/G111001_flower_{fr + 1}.svg", flower_frame(fr)))
    out.append(("gifts/G001001/G001001_touch.svg", verse_frame_touch_area()))
    for fr in range(gifts.FRAMES):
        out.append((f"gifts/G001001/G001001_bubbles_{fr + 1}.svg", verse_frame_in_a_slot(fr)))
    return out


def verse_frame_in_a_slot(frame):
    """The opening verse's gift where a shuffled pool puts it in a gift's slot: a bunch of the
    garlands' soap bubbles, a gift's size, each bobbing in turn."""
    d = Defs()
    tints = ["#9ad8ff", "#ff9ee6", "#b6f0a0", "#ffe08a", "#c8b0ff"]
    bubbles = [(48, 50, 24), (24, 34, 14), (74, 30, 15), (26, 72, 11), (72, 72, 12)]
    body = ""
    for i, (x, y, r) in enumerate(bubbles):
        bob = -3 if (i + frame) % 4 == 0 else 0
        body += _soap(d, x, y + bob, r, tints[i % len(tints)])
    return document(96, 96, group(body, filter=d.sticker(2, 1.5)), d, title="soap bubbles")


def verse_frame_touch_area():
    """Where a press takes the garland gift: an ordinary gift's square, drawn invisibly."""
    from .svg import rect

    return document(96, 96, rect(0, 0, 96, 96, 0, fill="#ffffff", fill_opacity=0.01),
                    title="G001001 touch area")


# ---------------------------------------------------------------------------------------------
# Stars: a few star pictures that the GroupStars layout scatters and twinkles with keyframes.

STAR_COLOURS = {
    "stars_gold": "#ffc400",
    "stars_pink": "#ff4fa8",
    "stars_blue": "#2fa8ff",
    "stars_green": "#2fc95a",
    "stars_violet": "#9a63ff",
}


def star_svg(name, colour, size=64):
    """A bright star with a dark rim inside a white sticker edge: the rim carries it on light
    skies, the white edge on night and space, so it reads on every background."""
    d = Defs()
    k = size / 64
    fill = d.rad([lighten(colour, 0.6), colour, darken(colour, 0.1)], cx=0.45, cy=0.35, r=0.7)
    body = group(
        path(rounded_star(32 * k, 33 * k, 27 * k, 12.5 * k, 5, -90, 0.3), fill=fill,
             stroke=INK, stroke_width=2.5 * k, stroke_linejoin="round")
        + circle(24 * k, 25 * k, 4 * k, fill="#ffffff", opacity=0.8),
        filter=d.sticker(2.5 * k, 2 * k))
    return document(size, size, body, d, title=name)


# The celebration after the last verse: three big stars and confetti in the empty verse card.
CONFETTI_COLOURS = ["#ff4fa8", "#ffc400", "#2fa8ff", "#2fc95a", "#9a63ff", "#ff7a2f"]


def confetti_svg(i, colour):
    if i % 2 == 0:
        shape = rect(1, 4, 14, 8, 3, fill=colour, stroke=INK, stroke_width=1.2)
    else:
        shape = circle(8, 8, 6, fill=colour, stroke=INK, stroke_width=1.2)
    return document(16, 16, shape, title=f"confetti {i + 1}")


def stars_svgs():
    out = [(f"stars/{n}.svg", star_svg(n, c)) for n, c in STAR_COLOURS.items()]
    for n, c in STAR_COLOURS.items():
        out.append((f"stars/big_{n}.svg", star_svg("big_" + n, c, 128)))
    d = Defs()
    out.append(("stars/stars_twinkle.svg",
                document(40, 40, sparkle(20, 20, 19.5, fill=INK) + sparkle(20, 20, 17, fill="#ffe45c")
                         + sparkle(20, 20, 8, fill="#ffffff"), d, title="twinkle")))
    for i, c in enumerate(CONFETTI_COLOURS):
        out.append((f"stars/confetti_{i + 1}.svg", confetti_svg(i, c)))
    out.append(("stars/PartDone.svg", part_done_svg()))
    out.append(("stars/verse_mark_dim.svg", verse_mark_svg(False)))
    out.append(("stars/verse_mark_lit.svg", verse_mark_svg(True)))
    return out


# A finished part, for the empty verse card once the celebration has played: a smiling gold star
# between two laurel branches and two smaller stars, with no words, so that it needs no
# translation. It stays until the child moves on.
PART_DONE_W, PART_DONE_H = 300, 110


def _laurel(d, cx, cy, side):
    """A branch of leaves curving up from the bottom of the star towards its side."""
    out = ""
    for i in range(6):
        t = i / 5
        x = cx + side * (20 + 56 * math.sin(t * 1.35))
        y = cy + 38 - 76 * t
        turn = side * (60 - 55 * t)
        out += ellipse(0, 0, 14, 6.5, fill=d.lin(["#8fe07a", "#2f9a45"]), stroke=INK,
                       stroke_width=1.6, transform=f"translate({f(x)} {f(y)}) rotate({f(turn)})")
    return out


def part_done_svg():
    d = Defs()
    w, h = PART_DONE_W, PART_DONE_H
    cx, cy = w / 2, h / 2 + 2
    fill = d.rad(["#fff6a8", "#ffc400", "#f09a00"], cx=0.45, cy=0.35, r=0.7)
    star = path(rounded_star(cx, cy, 50, 23, 5, -90, 0.3), fill=fill, stroke=INK,
                stroke_width=3, stroke_linejoin="round")
    small = ""
    for x, y, c in ((cx - 114, cy + 12, "#ff4fa8"), (cx + 114, cy + 12, "#2fa8ff")):
        small += path(rounded_star(x, y, 22, 10.5, 5, -90, 0.3),
                      fill=d.rad([lighten(c, 0.6), c], cx=0.45, cy=0.35, r=0.7), stroke=INK,
                      stroke_width=2, stroke_linejoin="round")
    body = group(_laurel(d, cx, cy, -1) + _laurel(d, cx, cy, 1) + small + star
                 + face(cx, cy + 4, 1.3) + sparkle(cx - 84, cy - 32, 10, fill="#ffe45c")
                 + sparkle(cx + 86, cy - 36, 12, fill="#ffe45c"),
                 filter=d.sticker(2.5, 2))
    return document(w, h, body, d, title="a part heard to its end")


# The row of marks on the surah screen, one per verse of the part: a pale ring until the verse
# has been heard, then a small gold star.
VERSE_MARK = 14


def verse_mark_svg(lit):
    s = VERSE_MARK
    if lit:
        body = path(rounded_star(s / 2, s / 2 + 0.5, 6.8, 3.2, 5, -90, 0.3), fill="#ffc400",
                    stroke=INK, stroke_width=1.1, stroke_linejoin="round")
    else:
        body = circle(s / 2, s / 2, 4.6, fill="#ffffff", opacity=0.9, stroke=INK,
                      stroke_width=1.1)
    return document(s, s, body, title="a verse heard" if lit else "a verse to hear")

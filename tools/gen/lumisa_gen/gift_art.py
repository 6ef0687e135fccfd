"""Frames of the gifts and of the stars animation, as SVG documents."""

import json
import math

from . import gifts
from .scenes import CARD_H, CARD_W, VERSE_H, VERSE_W
from .svg import (Defs, document, ellipse, f, group, path, rounded_star, sparkle, lighten, darken,
                  circle, shine)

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
# G001001, the opening verse's gift of the unshuffled surahs: it stands on the verse picture's
# marker while the opening verse is read, so it is a garland of soap bubbles round the verse
# card, clear inside, and the words stay readable through it and behind it.

FRAME_TOP = VERSE_H / 2 - 2        # above the anchor; surah 105's card meets the stage's top
FRAME_BOTTOM = CARD_H / 2 + 14     # below the anchor: the bow hangs under the card
FRAME_HALF_W = CARD_W / 2 + 14
TEXT_HALF_W, TEXT_HALF_H = VERSE_W / 2 - 4, VERSE_H / 2 - 4  # the verse's ink stays inside


def _soap(d, x, y, r, tint):
    rim = d.rad([("#ffffff", 0.05), (tint, 0.25), (tint, 0.75)], cx=0.5, cy=0.5, r=0.5)
    return (circle(x, y, r, fill=rim, stroke=darken(tint, 0.25), stroke_width=max(1, r / 7),
                   stroke_opacity=0.8)
            + shine(x - r * 0.35, y - r * 0.38, r * 0.32, r * 0.2, opacity=0.9))


def verse_frame(frame):
    d = Defs()
    w, h = 2 * FRAME_HALF_W, FRAME_TOP + FRAME_BOTTOM
    cx, cy = FRAME_HALF_W, FRAME_TOP  # the registration point: the verse picture's centre
    tints = ["#9ad8ff", "#ff9ee6", "#b6f0a0", "#ffe08a", "#c8b0ff"]
    out = []
    bob = [0, -1, 0, 1][frame]
    # Small bubbles along the top edge, in the picture's margin, and along the card's bottom.
    for i in range(29):
        x = -364 + i * 26
        r = 3.2 + ((i + frame) % 3) * 0.6
        out.append(_soap(d, cx + x, cy - TEXT_HALF_H + 3 + bob * (i % 2), r, tints[i % 5]))
    for i in range(25):
        x = -360 + i * 30
        if abs(x) < 40:
            continue  # the bow
        r = 4.5 + ((i + frame) % 3) * 0.8
        out.append(_soap(d, cx + x, cy + CARD_H / 2 - 2 - bob * (i % 2), r, tints[(i + 2) % 5]))
    # Down both ends, outside the ink.
    for side in (-1, 1):
        for j in range(5):
            y = -32 + j * 20
            r = 5 + ((j + frame) % 2)
            out.append(_soap(d, cx + side * (CARD_W / 2 + 2), cy + y + bob, r, tints[(j + 3) % 5]))
        # Bigger bubbles at the corners.
        out.append(_soap(d, cx + side * (CARD_W / 2 - 2), cy - TEXT_HALF_H + 10, 11,
                         tints[1 if side < 0 else 3]))
        out.append(_soap(d, cx + side * (CARD_W / 2 - 6), cy + CARD_H / 2 - 4, 13,
                         tints[0 if side < 0 else 2]))
    # The bow: three bubbles under the middle of the card.
    out.append(_soap(d, cx - 20, cy + CARD_H / 2 + 3, 9 + (frame == 2), tints[4]))
    out.append(_soap(d, cx + 20, cy + CARD_H / 2 + 3, 9 + (frame == 0), tints[1]))
    out.append(_soap(d, cx, cy + CARD_H / 2 + 1, 12, tints[0]))
    twinkles = [(-392, -30), (392, 24), (-200, 66), (210, 64), (-20, -TEXT_HALF_H + 4),
                (300, -TEXT_HALF_H + 4)]
    for i, (x, y) in enumerate(twinkles):
        if (i + frame) % 2 == 0:
            out.append(sparkle(cx + x, cy + y, 6, fill="#fff6b0"))
    return document(w, h, "".join(out), d, title=f"G001001 frame {frame + 1}: a garland of "
                                                  "bubbles round the verse")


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
    return out


# ---------------------------------------------------------------------------------------------
# Stars: a few star pictures that the GroupStars layout scatters and twinkles with keyframes.

STAR_COLOURS = {
    "stars_gold": "#ffd21f",
    "stars_pink": "#ff7ac8",
    "stars_blue": "#6fc8ff",
    "stars_green": "#7ae08a",
    "stars_violet": "#b08aff",
}


def star_svg(name, colour):
    d = Defs()
    fill = d.rad([lighten(colour, 0.7), colour, darken(colour, 0.05)], cx=0.45, cy=0.35, r=0.7)
    body = group(
        path(rounded_star(32, 33, 28, 13, 5, -90, 0.3), fill=fill, stroke=darken(colour, 0.35),
             stroke_width=2, stroke_linejoin="round")
        + circle(24, 25, 4, fill="#ffffff", opacity=0.7),
        filter=d.sticker(2, 1.5))
    return document(64, 64, body, d, title=name)


def stars_svgs():
    out = [(f"stars/{n}.svg", star_svg(n, c)) for n, c in STAR_COLOURS.items()]
    d = Defs()
    out.append(("stars/stars_twinkle.svg",
                document(40, 40, sparkle(20, 20, 18, fill="#fffbe0") + sparkle(20, 20, 9,
                                                                              fill="#ffffff"),
                         d, title="twinkle")))
    return out

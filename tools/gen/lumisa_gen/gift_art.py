"""Frames of the gifts and of the stars animation, as SVG documents."""

from . import gifts
from .svg import Defs, document, f, group, path, rounded_star, sparkle, lighten, darken, circle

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


def gift_svgs():
    """(relative path, svg) of every gift frame."""
    out = []
    for name in gifts.GIFTS:
        for fr in range(gifts.FRAMES):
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

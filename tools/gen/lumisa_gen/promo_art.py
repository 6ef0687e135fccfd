"""Cross-promotion artwork: one picture for each of the 51 banner entries (made-up apps of the
same maker, each drawn on its own), the banner's frame, and the parental gate's card."""

from .svg import (Defs, FONT_ARABIC, FONT_SANS, INK, arabic, circle, darken, deepen_until,
                  document, face, group, heart_path, lighten, path, polygon, rect, rounded_star,
                  text)
from .words import ARABIC_SCALE, fitted_size, right_to_left, translation, width

# One app per banner entry, in the order of the banners' entries: 29, 11, 10 and 1.
PROMO_APPS = [
    # ADRandom1_145
    "Letters", "Numbers", "Colours", "Shapes", "Animals", "Stories", "Songs", "Puzzles",
    "Drawing", "Counting", "Opposites", "Fruits", "Planets", "Seasons", "Weather", "Ocean",
    "Farm", "Memory", "Maze", "Dot to Dot", "Clock", "Words", "Tracing", "Bedtime", "Manners",
    "Alphabet", "Bubbles", "Music", "Garden",
    # ADRandom2_143
    "Prayer Times", "Wudu Steps", "Arabic ABC", "Duas", "Five Pillars", "Ramadan", "Eid Fun",
    "Kind Words", "Prophets", "Masjid", "Hajj Trip",
    # ADRandom4_147
    "Spelling", "Rhymes", "Dinosaurs", "Space", "Trains", "Cooking", "Insects", "Birds",
    "Rainbow", "Picnic",
    # ADRandom5_149
    "Stars Night",
]
BANNER_ENTRIES = [("ADRandom1_145", 29), ("ADRandom2_143", 11), ("ADRandom4_147", 10),
                  ("ADRandom5_149", 1)]
PROMO_W, PROMO_H = 220, 70

HUES = ["#ff6f91", "#ffa92b", "#55c96a", "#4fb6ff", "#9b6aff", "#ff7ac8", "#2ac0c0",
        "#e8b400", "#7c8cff", "#ff5a5a", "#3fbf9f"]


def banner_first_entry(symbol):
    """Index in PROMO_APPS of a banner's first entry."""
    first = 0
    for name, entries in BANNER_ENTRIES:
        if name == symbol:
            return first
        first += entries
    raise KeyError(symbol)


def promo_asset(index):
    return f"promo_app_{index + 1:02d}"


def _motif(kind, cx, cy, c):
    """The icon's white picture; eight kinds, so that neighbours never share one."""
    w = "#ffffff"
    if kind == 0:
        return path(rounded_star(cx, cy, 20, 9), fill=w)
    if kind == 1:
        return circle(cx, cy - 1, 16, fill=w) + face(cx, cy + 1, 0.9)
    if kind == 2:
        return path(heart_path(cx, cy - 1, 15), fill=w)
    if kind == 3:
        return polygon([(cx - 17, cy + 14), (cx, cy - 17), (cx + 17, cy + 14)], fill=w)
    if kind == 4:
        return (circle(cx - 8, cy + 2, 10, fill=w) + circle(cx + 8, cy + 2, 10, fill=w)
                + circle(cx, cy - 8, 10, fill=w))
    if kind == 5:
        return rect(cx - 15, cy - 15, 30, 30, 7, fill=w) + circle(cx, cy, 6, fill=c)
    if kind == 6:
        moon = circle(cx - 3, cy, 16, fill=w) + circle(cx + 5, cy - 4, 13, fill=c)
        return moon + path(rounded_star(cx + 9, cy + 6, 6, 2.6), fill=w)
    return (rect(cx - 16, cy - 4, 32, 8, 4, fill=w) + rect(cx - 4, cy - 16, 8, 32, 4, fill=w))


def promo_app_svg(index):
    name = PROMO_APPS[index]
    d = Defs()
    c = HUES[index % len(HUES)]
    body = rect(3, 3, PROMO_W - 6, PROMO_H - 6, 20,
                fill=d.lin([lighten(c, 0.6), lighten(c, 0.3)], 0, 0, 1, 0))
    # A column of dots at the right edge, their count differing from entry to entry.
    body += "".join(circle(PROMO_W - 13, 40 + k * 6, 2.4, fill=lighten(c, 0.1))
                    for k in range(1 + index % 5))
    kind = (index * 3) % 8
    lettered = index % 2 == 0 and kind < 2
    # A white initial needs a tile deep enough to read on.
    tile = deepen_until(c, "#ffffff") if lettered else c
    icon = rect(10, 9, 52, 52, 14, fill=d.lin([lighten(tile, 0.2) if not lettered else tile, tile]))
    if index % 2 == 0:
        icon += text(36, 46, name[0], 34, fill="#ffffff") if kind < 2 else _motif(kind, 36, 35, c)
    else:
        icon += _motif(kind, 36, 35, c)
    body += icon
    body += text(72, 30, "Lumisa", 15, fill=deepen_until(darken(c, 0.3), lighten(c, 0.3)),
                 anchor="start")
    size = 22 if len(name) <= 7 else 19 if len(name) <= 9 else 16
    body += text(72, 54, name, size, fill=INK, anchor="start")
    return document(PROMO_W, PROMO_H, body, d, title=f"Lumisa {name}")


# A longer word than "Get" widens its tag to the left, no nearer than 6 to 133, where the
# entry's "Lumisa" ends: the tag ends 10 in from the right, its word 5 in from each end.
TAG_PAD = 10
TAG_ROOM = PROMO_W - 10 - (133 + 6) - TAG_PAD


def promo_frame_svg(code=None):
    """The banner's button face: a frame with a small 'get it' tag, over the entry's picture."""
    d = Defs()
    body = rect(3, 3, PROMO_W - 6, PROMO_H - 6, 20, fill="#ffffff", fill_opacity=0.01,
                stroke="#ffffff", stroke_width=4)
    tag = deepen_until("#ff6f91", "#ffffff")
    if code is None:
        body += rect(PROMO_W - 54, 8, 44, 22, 11, fill=tag)
        body += text(PROMO_W - 32, 24, "Get", 14, fill="#ffffff")
    else:
        words = translation("Get", code)
        rtl = right_to_left(code)
        family, size = (FONT_ARABIC, 14 * ARABIC_SCALE) if rtl else (FONT_SANS, 14)
        # Never below 14, the least a child reads: a word that needs less is a shorter word.
        size = fitted_size(words, size, TAG_ROOM, family, smallest=14)
        tag_w = max(44, width(words, size, family) + TAG_PAD)
        mid = PROMO_W - 10 - tag_w / 2
        body += rect(PROMO_W - 10 - tag_w, 8, tag_w, 22, 11, fill=tag)
        body += (arabic(mid, 23, words, size, fill="#ffffff") if rtl
                 else text(mid, 24 - (14 - size) * 0.36, words, size, fill="#ffffff"))
    return document(PROMO_W, PROMO_H, group(body, filter=d.shadow(2, 1.5, 0.3)), d,
                    title="promotion banner frame" + (f" ({code})" if code else ""))


# ---------------------------------------------------------------------------------------------
# The parental gate: a card with a sum for grown-ups, a keypad of ten digit keys and a close
# button.

GATE_W, GATE_H = 460, 300
GATE_KEY = 68  # square, a finger's size


def gate_card_svg():
    d = Defs()
    body = rect(0, 8, GATE_W, GATE_H - 8, 30, fill=INK, opacity=0.2)
    body += rect(0, 0, GATE_W, GATE_H - 8, 30, fill=d.lin(["#f7fbff", "#eef2ff"]),
                 stroke="#9ab0ff", stroke_width=5)
    body += rect(24, 22, 44, 44, 12, fill="#7c8cff")
    body += text(46, 54, "?", 30, fill="#ffffff")
    return document(GATE_W, GATE_H, body, d, title="parental gate card")


GATE_KEY_FACE = "#4a5bd0"  # its white digit reads at 5 : 1 or more over the whole face


def gate_key_svg(pressed):
    d = Defs()
    c = darken(GATE_KEY_FACE, 0.18) if pressed else GATE_KEY_FACE
    dy = 3 if pressed else 0
    body = rect(4, 9, GATE_KEY - 8, GATE_KEY - 13, 16, fill=darken(GATE_KEY_FACE, 0.35))
    body += rect(4, 4 + dy, GATE_KEY - 8, GATE_KEY - 14, 16, fill=d.lin([lighten(c, 0.06), c]))
    return document(GATE_KEY, GATE_KEY, body, d,
                    title="parental gate key" + (" (pressed)" if pressed else ""))


def all_promo_art():
    out = [(f"banners/{promo_asset(k)}.svg", promo_app_svg(k)) for k in range(len(PROMO_APPS))]
    out.append(("banners/promo_frame.svg", promo_frame_svg()))
    out.append(("gate/gate_card.svg", gate_card_svg()))
    out.append(("gate/gate_key.svg", gate_key_svg(False)))
    out.append(("gate/gate_key_down.svg", gate_key_svg(True)))
    return out

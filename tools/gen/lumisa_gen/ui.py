"""Buttons, the index strip's faces, the seek bar, the exit panel, hints, the wait clip, palas,
the title logo and the help pages (the cross-promotion artwork is in promo_art)."""

import math

from .svg import (Defs, INK, FONT_SANS, LABEL_CONTRAST, arabic, circle, contrast, darken,
                  deepen_until, document, ellipse, f, face, group, heart_path, lighten, line, mix,
                  path, polygon, rect, rounded_star, shine, sparkle, text)
from . import scenes
from .words import right_to_left, translation, word

# ---------------------------------------------------------------------------------------------
# Candy buttons: a rounded, glossy tile with a white picture on it. Every button face has a
# "_down" twin, pressed in and a little darker.

BUTTON = 80  # canvas; the tile itself is 68 and the sticker edge adds the rest


def _candy(d, x, y, w, h, colour, pressed=False, radius=None, gloss_h=0.34):
    r = radius if radius is not None else min(w, h) * 0.32
    base = darken(colour, 0.18) if pressed else colour
    dy = 3 if pressed else 0
    body = rect(x, y + 5, w, h - 5, r, fill=darken(colour, 0.35))  # the tile's edge
    top = rect(x, y + dy, w, h - 6, r, fill=d.lin([lighten(base, 0.35), base]))
    gloss = rect(x + w * 0.12, y + dy + 4, w * 0.76, (h - 6) * gloss_h, r * 0.6, fill="#ffffff",
                 opacity=0.3)
    return body + top + gloss, dy


def _icon(kind, cx, cy, s=1.0):
    """White pictures for the buttons, about 36 units across at s = 1."""
    w = dict(fill="#ffffff")
    st = dict(fill="none", stroke="#ffffff", stroke_width=f(6 * s), stroke_linecap="round",
              stroke_linejoin="round")
    if kind == "play":
        return polygon([(cx - 10 * s, cy - 16 * s), (cx - 10 * s, cy + 16 * s),
                        (cx + 17 * s, cy)], **w, stroke="#ffffff", stroke_width=f(5 * s),
                       stroke_linejoin="round")
    if kind == "help":
        return (path(f"M{f(cx - 10 * s)},{f(cy - 8 * s)} q0,{f(-11 * s)} {f(10 * s)},{f(-11 * s)} "
                     f"q{f(11 * s)},0 {f(11 * s)},{f(10 * s)} q0,{f(7 * s)} {f(-9 * s)},"
                     f"{f(11 * s)} q{f(-2 * s)},{f(1 * s)} {f(-2 * s)},{f(6 * s)}", **st)
                + circle(cx, cy + 17 * s, 3.6 * s, **w))
    if kind == "apps":
        out = ""
        for dx in (-1, 1):
            for dy in (-1, 1):
                out += rect(cx + dx * 9 * s - 7 * s, cy + dy * 9 * s - 7 * s, 14 * s, 14 * s,
                            4 * s, **w)
        return out
    if kind == "close":
        return (line(cx - 11 * s, cy - 11 * s, cx + 11 * s, cy + 11 * s, **st)
                + line(cx + 11 * s, cy - 11 * s, cx - 11 * s, cy + 11 * s, **st))
    if kind == "back_rtl":
        # The way back, pointing right: the mirror image of "back", for a screen read from the
        # right, where it stands at the right.
        return group(_icon("back", cx, cy, s), transform=f"translate({f(2 * cx)},0) scale(-1,1)")
    if kind == "back":
        return path(f"M{f(cx - 14 * s)},{f(cy - 2 * s)} l{f(10 * s)},{f(-10 * s)} "
                    f"M{f(cx - 14 * s)},{f(cy - 2 * s)} l{f(10 * s)},{f(10 * s)} "
                    f"M{f(cx - 14 * s)},{f(cy - 2 * s)} h{f(16 * s)} "
                    f"q{f(12 * s)},0 {f(12 * s)},{f(10 * s)} q0,{f(10 * s)} {f(-12 * s)},"
                    f"{f(10 * s)} h{f(-6 * s)}", **st)
    if kind == "again":
        r = 13 * s
        return (path(f"M{f(cx + r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx + r * 0.2)},"
                     f"{f(cy - r * 0.98)}", **st)
                + polygon([(cx + 2 * s, cy - r - 8 * s), (cx + 2 * s, cy - r + 8 * s),
                           (cx + 13 * s, cy - r)], **w, stroke="#ffffff",
                          stroke_width=f(2 * s), stroke_linejoin="round"))
    if kind in ("left", "right"):
        k = -1 if kind == "left" else 1
        return (path(f"M{f(cx - k * 12 * s)},{f(cy)} h{f(k * 22 * s)}", **st)
                + path(f"M{f(cx + k * 1 * s)},{f(cy - 12 * s)} l{f(k * 12 * s)},{f(12 * s)} "
                       f"l{f(-k * 12 * s)},{f(12 * s)}", **st))
    if kind == "tafsir":
        bubble = path(f"M{f(cx - 16 * s)},{f(cy - 14 * s)} h{f(32 * s)} q{f(5 * s)},0 "
                      f"{f(5 * s)},{f(5 * s)} v{f(16 * s)} q0,{f(5 * s)} {f(-5 * s)},{f(5 * s)} "
                      f"h{f(-18 * s)} l{f(-9 * s)},{f(8 * s)} v{f(-8 * s)} h{f(-5 * s)} "
                      f"q{f(-5 * s)},0 {f(-5 * s)},{f(-5 * s)} v{f(-16 * s)} "
                      f"q0,{f(-5 * s)} {f(5 * s)},{f(-5 * s)}Z", **w)
        dots = "".join(circle(cx + k * 9 * s, cy - 3 * s, 3 * s, fill="#ffb020") for k in (-1, 0, 1))
        return bubble + dots
    if kind == "book":
        pages = (path(f"M{f(cx)},{f(cy - 10 * s)} q{f(-8 * s)},{f(-6 * s)} {f(-18 * s)},"
                      f"{f(-5 * s)} v{f(24 * s)} q{f(10 * s)},{f(-1 * s)} {f(18 * s)},{f(5 * s)}Z",
                      **w)
                 + path(f"M{f(cx)},{f(cy - 10 * s)} q{f(8 * s)},{f(-6 * s)} {f(18 * s)},"
                        f"{f(-5 * s)} v{f(24 * s)} q{f(-10 * s)},{f(-1 * s)} {f(-18 * s)},"
                        f"{f(5 * s)}Z", **w))
        lines = "".join(line(cx + k * 5 * s, cy - 8 * s + j * 6 * s, cx + k * 14 * s,
                             cy - 9 * s + j * 6 * s, stroke="#9ad0ff", stroke_width=f(1.8 * s),
                             stroke_linecap="round") for k in (-1, 1) for j in range(3))
        return pages + lines
    if kind == "check":
        return path(f"M{f(cx - 13 * s)},{f(cy)} l{f(9 * s)},{f(9 * s)} l{f(17 * s)},{f(-18 * s)}",
                    **st)
    if kind == "door":
        return (rect(cx - 12 * s, cy - 16 * s, 20 * s, 32 * s, 3 * s, fill="none",
                     stroke="#ffffff", stroke_width=f(4.5 * s))
                + path(f"M{f(cx + 2 * s)},{f(cy)} h{f(16 * s)} m{f(-6 * s)},{f(-6 * s)} "
                       f"l{f(6 * s)},{f(6 * s)} l{f(-6 * s)},{f(6 * s)}", **st))
    if kind == "heart":
        return path(heart_path(cx, cy + 1 * s, 15 * s), **w)
    if kind == "reload":
        r = 11 * s
        return (path(f"M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 0 {f(cx - r * 0.2)},"
                     f"{f(cy - r * 0.98)}", **st)
                + polygon([(cx - 2 * s, cy - r - 7 * s), (cx - 2 * s, cy - r + 7 * s),
                           (cx - 12 * s, cy - r)], **w))
    raise ValueError(kind)


BUTTONS = {
    # name: (icon, colour, label or None, canvas width, canvas height)
    "btn_start": ("play", "#ff6f91", None, 150, 150),
    "btn_help": ("help", "#4fb6ff", None, BUTTON + 16, BUTTON + 16),
    "btn_more_apps": ("apps", "#9b6aff", None, BUTTON + 16, BUTTON + 16),
    "btn_exit": ("close", "#ff8a5c", None, BUTTON, BUTTON),
    "btn_return": ("back", "#ffb020", None, BUTTON, BUTTON),
    "btn_return_rtl": ("back_rtl", "#ffb020", None, BUTTON, BUTTON),
    "btn_again": ("again", "#55c96a", None, BUTTON, BUTTON),
    "btn_next": ("left", "#4fb6ff", None, BUTTON, BUTTON),
    "btn_prev": ("right", "#4fb6ff", None, BUTTON, BUTTON),
    "btn_tafsir": ("tafsir", "#9b6aff", None, BUTTON, BUTTON),
    "btn_book": ("book", "#ff6f91", None, BUTTON, BUTTON),
    "btn_yes": ("door", "#ff8a5c", "Yes", 150, 86),
    "btn_no": ("heart", "#55c96a", "No", 150, 86),
    "btn_page_next": ("right", "#55c96a", None, BUTTON, BUTTON),
    "btn_page_prev": ("left", "#55c96a", None, BUTTON, BUTTON),
    "btn_reload": ("reload", "#4fb6ff", None, 64, 64),
}


def labelled_colour(colour):
    """A labelled button's colour, deep enough that its white word reads at 4.5 : 1 where the
    word's top stands, near the top of the tile's lightening."""
    c = colour
    while contrast("#ffffff", lighten(c, 0.28)) < LABEL_CONTRAST and c != INK:
        c = deepen_until(c, "#ffffff", contrast("#ffffff", c) + 0.2)
    return c


def _language_title(title, code):
    return title + (f" ({code})" if code else "")


def button_svg(name, pressed, code=None):
    """A button face; `code`, for a labelled one, draws its word in that language (an Arabic
    word before its picture, as it is read from the right)."""
    icon, colour, label, w, h = BUTTONS[name]
    if label:
        colour = labelled_colour(colour)
    d = Defs()
    pad = 6
    # A label's letters stay below the gloss, on the tile's own colour.
    tile, dy = _candy(d, pad, pad, w - 2 * pad, h - 2 * pad, colour, pressed,
                      gloss_h=0.2 if label else 0.34)
    cy = pad + (h - 2 * pad - 6) / 2 + dy
    s = (min(w, h) - 2 * pad) / 68
    if label and code:
        flip = right_to_left(code)
        icon_x = w - pad - 34 if flip else pad + 34
        # The word keeps to the tile beside the picture, and below its gloss: the tall Arabic
        # letters (lam-alif) as high as the English capitals.
        pic = _icon(icon, icon_x, cy, 0.9) + word(w / 2 + (-22 if flip else 22), cy + 10, label,
                                                  30, code, w - 2 * pad - 74, "#ffffff",
                                                  arabic_size=30)
    elif label:
        pic = _icon(icon, pad + 34, cy, 0.9) + text(w / 2 + 22, cy + 10, label, 30,
                                                    fill="#ffffff")
    else:
        pic = _icon(icon, w / 2, cy, s)
    body = group(tile + group(pic, filter=d.shadow(1.5, 0.8, 0.25)), filter=d.sticker(2.5, 2))
    return document(w, h, body, d,
                    title=_language_title(name + (" (pressed)" if pressed else ""), code))


def button_svgs():
    out = []
    for name in BUTTONS:
        out.append((f"buttons/{name}.svg", button_svg(name, False)))
        out.append((f"buttons/{name}_down.svg", button_svg(name, True)))
    return out


def labelled_buttons():
    """The button faces that carry a word: (name, its English word)."""
    return [(name, label) for name, (_, _, label, _, _) in BUTTONS.items() if label]


# ---------------------------------------------------------------------------------------------
# The index strip: its ribbon, the 38 surah buttons and the part buttons.

STRIP_W, STRIP_H = 1740, 300
SURAH_BTN_W, SURAH_BTN_H = 84, 120
PART_BTN = 84


def strip_svg():
    d = Defs()
    body = rect(6, 14, STRIP_W - 12, STRIP_H - 20, 40, fill=darken("#c8b8ff", 0.1), opacity=0.35)
    body += rect(6, 6, STRIP_W - 12, STRIP_H - 20, 40,
                 fill=d.lin(["#fff8ff", "#efe6ff"]), stroke="#d8c8ff", stroke_width=4,
                 opacity=0.92)
    dots = "".join(circle(40 + i * 50, 22 + (i % 2) * 258, 5, fill=["#ffc6d8", "#c8e8ff",
                                                                    "#fff0a0"][i % 3])
                   for i in range(34))
    return document(STRIP_W, STRIP_H, body + dots, d, title="index strip")


# A face that carries words or numbers has a twin, NAME-label, that draws only those labels in
# their places: the pack linter measures each label's contrast against the face around it.


def surah_button_svg(surah, name, colour, pressed=False, labels_only=False):
    """A surah's card on the index: its number on a white badge, its name below. Pressed, the
    card sinks a little and darkens."""
    d = Defs()
    w, h = SURAH_BTN_W, SURAH_BTN_H
    dy = 3 if pressed else 0
    top, bottom = lighten(colour, 0.62), lighten(colour, 0.4)
    if pressed:
        top, bottom = lighten(colour, 0.45), lighten(colour, 0.25)
    card = rect(4, 8, w - 8, h - 10, 20, fill=darken(colour, 0.3))
    card += rect(4, 4 + dy, w - 8, h - 12, 20, fill=d.lin([top, bottom]),
                 stroke=darken(colour, 0.1), stroke_width=2.5)
    badge = circle(w / 2, 32 + dy, 23, fill="#ffffff", stroke=colour, stroke_width=4)
    digits = str(surah)
    # Three digits must sit inside the badge's ring: about 0.62 em each in this face.
    size = 24 if len(digits) < 3 else 19
    number = text(w / 2, 32 + dy + size * 0.36, digits, size, fill=deepen_until(colour, "#ffffff"))
    ink = INK if contrast(INK, bottom) >= LABEL_CONTRAST else "#140e2e"
    # Long names get a smaller size so that every name fits the card.
    name_size = 21 if len(name) <= 5 else 18 if len(name) <= 7 else 15.5
    label = arabic(w / 2, 86 + dy, name, name_size, fill=ink)
    title = f"index button of surah {surah}" + (" (pressed)" if pressed else "")
    if labels_only:
        return document(w, h, number + label, d, title=title + ", its labels")
    body = group(card + badge + number + label + shine(22, 18 + dy, 6, 3, opacity=0.5),
                 filter=d.sticker(2, 1 if pressed else 2))
    return document(w, h, body, d, title=title)


PART_COLOURS = ["#ff6f91", "#ffa92b", "#55c96a", "#4fb6ff", "#9b6aff", "#ff7ac8"]


def part_button_svg(part, pressed=False, labels_only=False, code=None):
    d = Defs()
    # Deep enough that the white number reads on the lightest part of the ball.
    c = deepen_until(PART_COLOURS[(part - 1) % len(PART_COLOURS)], "#ffffff", LABEL_CONTRAST + 0.6)
    light = lighten(c, 0.1)
    if pressed:
        c, light = darken(c, 0.12), darken(light, 0.12)
    s = PART_BTN
    dy = 2 if pressed else 0
    # The word under the number no smaller than 14 (the least a child reads at 850 x 480), and
    # the Arabic letters larger still, their bodies being smaller; the ball is 56 across there.
    labels = (text(s / 2, s / 2 + dy, str(part), 30, fill="#ffffff")
              + word(s / 2, s / 2 + 18 + dy, "part", 14, code, 56, "#ffffff", smallest=14,
                     arabic_size=19))
    title = _language_title(f"part button {part}" + (" (pressed)" if pressed else ""), code)
    if labels_only:
        return document(s, s, labels, d, title=title + ", its labels")
    body = circle(s / 2, s / 2 + 3, 36, fill=darken(c, 0.3))
    body += circle(s / 2, s / 2 + dy, 36, fill=d.rad([light, c], cx=0.4, cy=0.35),
                   stroke="#ffffff", stroke_width=3)
    body += labels
    body += shine(27, 18 + dy, 8, 4, opacity=0.45)
    return document(s, s, group(body, filter=d.sticker(2, 1 if pressed else 2)), d, title=title)


def close_badge_svg():
    d = Defs()
    body = circle(16, 16, 13, fill="#ff5a7a", stroke="#ffffff", stroke_width=3)
    body += line(11, 11, 21, 21, stroke="#ffffff", stroke_width=3.5, stroke_linecap="round")
    body += line(21, 11, 11, 21, stroke="#ffffff", stroke_width=3.5, stroke_linecap="round")
    return document(32, 32, body, d, title="close the parts menu")


# ---------------------------------------------------------------------------------------------
# Seek bar of the tafsir player. Both have their registration point at the top left; the player
# puts the track at y 50 and the knob 6 above it, at y 44.

TRACK_W, TRACK_H = 660, 32
TRACK_MID = TRACK_H / 2  # the groove's middle line: 50 + 16 = 66 on the screen
# The knob's canvas is its touch area: wider and taller than the thumb drawn on it, so a small
# finger that lands beside the thumb, or on the bar just below it, still takes hold of it.
KNOB_W, KNOB_H = 72, 72
KNOB_CX, KNOB_CY = KNOB_W / 2, 6 + TRACK_MID  # the thumb sits on the groove (44 + 22 = 66)
KNOB_R = 19


def track_svg():
    d = Defs()
    r = TRACK_H / 2
    # A rounded rail with a deep groove in it, the way a slider in a toy looks: it reads as
    # something the thumb runs along, from a round stop at one end to the other.
    body = rect(0, 3, TRACK_W, TRACK_H - 3, r, fill=INK, opacity=0.16)
    body += rect(1.5, 1.5, TRACK_W - 3, TRACK_H - 5, r - 1.5,
                 fill=d.lin(["#fff6cc", "#ffd36b"]), stroke="#e8a020", stroke_width=2.5)
    gy, gh = TRACK_MID - 7.5, 13
    body += rect(10, gy, TRACK_W - 20, gh, gh / 2, fill=d.lin(["#c9851a", "#f0b544"]))
    body += rect(12, gy + gh - 3.5, TRACK_W - 24, 2, 1, fill="#ffffff", opacity=0.45)
    # Small steps along the groove, one every 36 units, so the distance travelled can be seen.
    body += "".join(circle(x, TRACK_MID - 1, 1.8, fill="#ffffff", opacity=0.75)
                    for x in range(36, TRACK_W - 20, 36))
    # The two stops: round studs at the groove's ends.
    for x in (10 + gh / 2, TRACK_W - 10 - gh / 2):
        body += circle(x, TRACK_MID - 1, 4.5, fill="#ffffff", stroke="#e8a020", stroke_width=1.5)
    return document(TRACK_W, TRACK_H, body, d, title="Track_mc")


def knob_svg(pressed=False):
    """The thumb; held, it sinks onto the groove, darker, inside a ring that says "got it"."""
    d = Defs()
    cx, cy, r = KNOB_CX, KNOB_CY, KNOB_R
    top = "#ff6f91" if not pressed else darken("#ff6f91", 0.22)
    thumb = ""
    if pressed:
        thumb += circle(cx, cy, r + 9, fill="#ffffff", opacity=0.55, stroke="#ff6f91",
                        stroke_width=3)
        cy += 1.5
    thumb += circle(cx, cy + (2 if not pressed else 0.5), r,
                    fill=darken("#ff6f91", 0.3))  # its edge, seen from below
    thumb += circle(cx, cy, r, fill=d.rad([lighten(top, 0.55), top], cx=0.4, cy=0.35),
                    stroke="#c23a5a", stroke_width=2.5)
    # Arrows both ways: this can be moved along the bar.
    for side in (-1, 1):
        tip = cx + side * (r - 5)
        thumb += polygon([(tip, cy), (tip - side * 6, cy - 6), (tip - side * 6, cy + 6)],
                         fill="#ffffff", stroke="#ffffff", stroke_width=1.5,
                         stroke_linejoin="round")
    thumb += circle(cx, cy, 4.5, fill="#ffffff")
    thumb += shine(cx - 7, cy - 9, 6, 3, opacity=0.5)
    # The rest of the canvas stays clear: drawn nothing, yet it takes the touch.
    return document(KNOB_W, KNOB_H, group(thumb, filter=d.sticker(2, 1.5)), d,
                    title="Fader_btn_down" if pressed else "Fader_btn")


# The part of the tafsir already played: the groove filled from its left end, in steps.
TRACK_FILL_STEPS = 33


def track_fill_svg(step, from_right=False):
    """The groove filled `step` steps: from its left end, or from its right end (the bar of a
    language read from the right)."""
    d = Defs()
    gy, gh = TRACK_MID - 7.5, 13
    w = (TRACK_W - 20) * step / TRACK_FILL_STEPS
    x = TRACK_W - 10 - w if from_right else 10
    body = rect(x, gy, w, gh, gh / 2, fill=d.lin(["#ff9ab4", "#e0406a"]))
    body += rect(x + 2, gy + 2, max(w - 4, 1), 3, 1.5, fill="#ffffff", opacity=0.5)
    title = f"played {step}/{TRACK_FILL_STEPS}" + (" from the right" if from_right else "")
    return document(TRACK_W, TRACK_H, body, d, title=title)


def lit_ring_svg():
    """The glow behind a mode button while its mode is on."""
    d = Defs()
    c = LIT_RING / 2
    body = circle(c, c, c - 1, fill=d.rad(["#fff7b0", "#ffe14d", "#ffb300"], cx=0.5, cy=0.5, r=0.5),
                  opacity=0.95)
    body += circle(c, c, c - 3, fill="none", stroke="#ffffff", stroke_width=3)
    return document(LIT_RING, LIT_RING, body, d, title="mode on")


LIT_RING = 96


# ---------------------------------------------------------------------------------------------
# The exit panel


def exit_dim_svg():
    return document(850, 480, rect(0, 0, 850, 480, fill=INK, opacity=0.45), title="panel shade")


# Tall enough below the slots for the status line on two lines.
PANEL = dict(x=55, y=30, w=740, h=446)


EXIT_QUESTION_AR = "هل تريد الخروج؟"


def exit_card_svg(code=None):
    """The exit panel's card: its question in the app's language with the Arabic one beside it
    (the Arabic picture asks once, in the middle), and the title of the apps below."""
    d = Defs()
    x, y, w, h = PANEL["x"], PANEL["y"], PANEL["w"], PANEL["h"]
    pink = deepen_until("#ff6f91", "#fff0f6")
    body = rect(0, 8, w, h - 8, 36, fill=INK, opacity=0.2)
    body += rect(0, 0, w, h - 8, 36, fill=d.lin(["#fffaf0", "#fff0f6"]), stroke="#ffb3d0",
                 stroke_width=5)
    if code is None:
        body += text(360 - x, 94 - y, "Leaving already?", 30, fill="#6a4ad0")
        body += arabic(612 - x, 94 - y, EXIT_QUESTION_AR, 26, fill=pink)
    elif translation("Leaving already?", code) == EXIT_QUESTION_AR:
        body += word(425 - x, 94 - y, "Leaving already?", 30, code, w - 120, "#6a4ad0")
    else:
        # Left of the Arabic question, which begins at 537 on the stage.
        body += word(360 - x, 94 - y, "Leaving already?", 30, code, 320, "#6a4ad0")
        body += arabic(612 - x, 94 - y, EXIT_QUESTION_AR, 26, fill=pink)
    body += rect(30, 274 - y, w - 60, 3, 1.5, fill="#ffd0e0")
    if code is None:
        body += text(425 - x, 298 - y, "More fun apps", 20, fill=pink)
    else:
        # Between the line above and the slots below, tall Arabic letters too.
        body += word(425 - x, 300 - y, "More fun apps", 20, code, w - 120, pink, arabic_size=21)
    body += "".join(sparkle(sx, sy, r, fill="#ffd21f") for sx, sy, r in
                    [(30, 30, 8), (w - 34, 34, 7), (w - 30, h - 40, 8), (34, h - 44, 6)])
    return document(w, h, body, d, title=_language_title("exit panel card", code))


SLOT_W, SLOT_H = 150, 95


def exit_slot_svg():
    d = Defs()
    body = rect(2, 2, SLOT_W - 4, SLOT_H - 4, 14, fill="#ffffff", stroke="#c8b8ff",
                stroke_width=3, stroke_dasharray="8 6")
    body += polygon([(SLOT_W / 2 - 14, SLOT_H / 2 + 12), (SLOT_W / 2, SLOT_H / 2 - 8),
                     (SLOT_W / 2 + 14, SLOT_H / 2 + 12)], fill="#e6dcff")
    body += circle(SLOT_W / 2 + 18, SLOT_H / 2 - 14, 7, fill="#ffe9a0")
    return document(SLOT_W, SLOT_H, body, d, title="promotion slot")


def boy_svg(frame):
    """boyMovie: a child waving goodbye (the arm swings across the frames)."""
    d = Defs()
    wave = [-10, 8, 25, 8][frame]
    skin = "#f6c39a"
    body = ellipse(60, 150, 34, 6, fill=INK, opacity=0.15)
    body += path("M36,148 L40,112 Q60,100 80,112 L84,148Z", fill="#4fb6ff", stroke=darken(
        "#4fb6ff", 0.4), stroke_width=2.5, stroke_linejoin="round")
    arm = group(path("M80,112 L106,78", stroke=skin, stroke_width=9, stroke_linecap="round")
                + circle(107, 76, 8, fill=skin, stroke=darken(skin, 0.35), stroke_width=2),
                transform=f"rotate({wave} 80 112)")
    body += path("M42,114 L30,138", stroke=skin, stroke_width=9, stroke_linecap="round")
    body += circle(60, 72, 32, fill=d.rad([lighten(skin, 0.3), skin], cx=0.4, cy=0.35),
                   stroke=darken(skin, 0.35), stroke_width=2.5)
    body += path("M28,66 Q30,36 60,36 Q92,36 92,66 Q84,50 60,50 Q40,50 28,66Z", fill="#6a3a1a")
    body += face(60, 76, 1.4, blink=frame == 2, mouth="open")
    return document(140, 160, group(body + arm, filter=d.sticker(2, 2)), d,
                    title=f"boyMovie frame {frame + 1}")


def hand_svg():
    """A pointing hand, used by playHand and the hint animations; the fingertip is at the top
    left of the picture's middle, where its registration point is."""
    d = Defs()
    skin = "#ffd0a8"
    st = dict(stroke=darken(skin, 0.45), stroke_width=2.5, stroke_linejoin="round")
    body = path("M30,8 q8,0 8,8 v26 q6,-4 12,0 q6,-4 12,1 q7,-3 12,3 v22 q0,22 -22,24 "
                "h-10 q-14,0 -22,-14 l-12,-22 q-3,-8 4,-10 q6,-2 10,6 l0,-36 q0,-8 8,-8Z",
                fill=d.lin([lighten(skin, 0.3), skin]), **st)
    body += path("M38,40 v12 M50,42 v10 M62,44 v9", fill="none", stroke=darken(skin, 0.3),
                 stroke_width=1.8, stroke_linecap="round")
    body += rect(30, 86, 40, 10, 4, fill="#4fb6ff", **st)
    return document(80, 100, group(body, filter=d.sticker(2.5, 2)), d, title="pointing hand")


def hint_bubble_svg(code=None):
    d = Defs()
    body = path("M10,20 q0,-12 12,-12 h76 q12,0 12,12 v28 q0,12 -12,12 h-44 l-10,10 l-4,-10 "
                "h-18 q-12,0 -12,-12Z", fill="#ffffff", stroke="#ff6f91", stroke_width=3)
    body = group(body, transform="translate(0,72) scale(1,-1)")
    # Inside the bubble (15..61 high, within its outline), on two lines if they must.
    body += word(60, 48, "Tap me!", 18, code, 84, deepen_until("#ff6f91", "#ffffff"), smallest=14,
                 two_lines=(38, 44))
    return document(120, 72, group(body, filter=d.sticker(2, 2)), d,
                    title=_language_title("hint bubble", code))


def swipe_arrows_svg():
    d = Defs()
    st = dict(fill="none", stroke="#ffffff", stroke_width=7, stroke_linecap="round",
              stroke_linejoin="round")
    body = path("M20,30 h120 M36,14 l-16,16 l16,16 M124,14 l16,16 l-16,16", **st)
    return document(160, 60, group(body, filter=d.sticker(3, 2)), d, title="drag hint arrows")


# ---------------------------------------------------------------------------------------------
# The wait clip


def wait_card_svg(code=None):
    d = Defs()
    body = rect(4, 4, 252, 72, 36, fill="#ffffff", stroke="#c8b8ff", stroke_width=4)
    # Right of the spinner the layout puts at 42, inside the card's round end.
    body += word(160, 49, "One moment…", 21, code, 164, "#6a4ad0", smallest=15,
                 two_lines=(40, 56))
    return document(260, 80, group(body, filter=d.sticker(2, 3)), d,
                    title=_language_title("wait card", code))


def wait_spinner_svg():
    d = Defs()
    cols = ["#ff6f91", "#ffa92b", "#ffd21f", "#55c96a", "#4fb6ff", "#9b6aff"]
    body = "".join(circle(24 + 16 * math.cos(a), 24 + 16 * math.sin(a), 5, fill=cols[i])
                   for i, a in enumerate([k * math.pi / 3 for k in range(6)]))
    return document(48, 48, body, d, title="wait spinner")


# ---------------------------------------------------------------------------------------------
# palas: the foreground bushes of surah 105's layout, drawn in front of its gifts.

PALAS_W, PALAS_H = 640, 60


def palas_svg(frame):
    """Two clumps of bushes, left and right, leaving the middle free for the surah's name."""
    d = Defs()
    out = []
    # Each clump stays off the surah's name ribbon (x 301..549 on the stage, 196..444 here).
    for clump in (0, 470):
        for i in range(3):
            x = clump + 24 + i * 56
            r = 22 + (i % 3) * 5
            out.append(circle(x, PALAS_H - 4, r, fill=["#5ccf6a", "#46b85a", "#6ad878"][i % 3]))
        for i in range(3):
            x = clump + 44 + i * 50
            sway = [0, 2, -2][(frame + i) % 3]
            y = PALAS_H - 28 - (i % 2) * 6
            out.append(circle(x + sway, y, 6, fill=["#ff8fc8", "#ffd21f", "#ffffff"][i % 3]))
            out.append(circle(x + sway, y, 2.5, fill="#ff9a2a"))
    return document(PALAS_W, PALAS_H, "".join(out), d, title=f"palas frame {frame + 1}")


# ---------------------------------------------------------------------------------------------
# Title logo


def title_logo_svg():
    d = Defs()
    cols = ["#ff6f91", "#ffa92b", "#ffd21f", "#55c96a", "#4fb6ff", "#9b6aff"]
    # One text run, so that the font spaces the letters; each letter has its own colour and
    # hops a little.
    spans = "".join(f'<tspan fill="{c}" dy="{-8 if i % 2 else 8}">{ch}</tspan>'
                    for i, (ch, c) in enumerate(zip("Lumisa", cols)))
    word = (f'<text x="260" y="92" font-family="{FONT_SANS}" font-size="96" font-weight="bold" '
            f'text-anchor="middle" stroke="#ffffff" stroke-width="9" stroke-linejoin="round" '
            f'paint-order="stroke">{spans}</text>')
    body = group(word, filter=d.shadow(4, 2, 0.3))
    body += arabic(260, 152, "جزء عمّ وسورة الفاتحة", 34, fill="#6a4ad0")
    body += sparkle(470, 30, 14, fill="#ffd21f") + sparkle(46, 36, 10, fill="#ff8fc8")
    return document(520, 170, body, d, title="Lumisa logo")


HOLD_RING_STEPS = 30  # one step each two ticks of the two-second hold
HOLD_RING_W, HOLD_RING_H = 590, 214
HOLD_RING_RX, HOLD_RING_RY = 285, 97


def hold_ring_svg(step):
    """The ring that fills around the title's logo while a grown-up holds it: a faint track and,
    from the top and clockwise, `step` steps of HOLD_RING_STEPS in a bright arc, so that the
    hold shows it is counting and how far."""
    d = Defs()
    cx, cy = HOLD_RING_W / 2, HOLD_RING_H / 2
    body = ellipse(cx, cy, HOLD_RING_RX, HOLD_RING_RY, fill="none", stroke="#ffffff",
                   stroke_width=12, opacity=0.75)
    body += ellipse(cx, cy, HOLD_RING_RX, HOLD_RING_RY, fill="none", stroke="#c8b8ff",
                    stroke_width=6)
    share = step / HOLD_RING_STEPS
    points = []
    for k in range(int(240 * share) + 1):
        a = -math.pi / 2 + 2 * math.pi * share * k / max(int(240 * share), 1)
        points.append(f"{f(cx + HOLD_RING_RX * math.cos(a))},{f(cy + HOLD_RING_RY * math.sin(a))}")
    body += path("M" + " L".join(points), fill="none", stroke="#6a4ad0", stroke_width=10,
                 stroke_linecap="round", stroke_linejoin="round")
    return document(HOLD_RING_W, HOLD_RING_H, body, d,
                    title=f"parents' hold {step}/{HOLD_RING_STEPS}")


# ---------------------------------------------------------------------------------------------
# Help pages: simple words for a grown-up, with a picture on each page.

HELP_W, HELP_H = 680, 330


def _mini(kind, d):
    """Small pictures for the help pages, drawn in a 240 x 200 box."""
    if kind == "welcome":
        return (rect(10, 30, 220, 60, 16, fill="#fffdf6", stroke="#ffb3d0", stroke_width=4)
                + arabic(120, 70, "بِسْمِ اللَّهِ", 28)
                + circle(70, 150, 30, fill="#ffd21f") + face(70, 152, 1.3)
                + path(rounded_star(170, 150, 34, 16), fill="#ff8fc8") + face(170, 154, 1.1))
    if kind == "strip":
        cards = "".join(rect(10 + i * 58, 50, 50, 72, 12, fill=["#ffc6d8", "#c8e8ff", "#d8f5c8",
                                                                 "#fff0a0"][i], stroke="#9b8ad8",
                             stroke_width=2.5) for i in range(4))
        return (cards + _icon("left", 60, 160, 1.2).replace("#ffffff", "#9b6aff")
                + _icon("right", 180, 160, 1.2).replace("#ffffff", "#9b6aff"))
    if kind == "parts":
        out = rect(170, 40, 56, 80, 12, fill="#c8e8ff", stroke="#9b8ad8", stroke_width=2.5)
        for i in range(3):
            out += circle(130 - i * 52, 80, 22,
                          fill=deepen_until(["#ff6f91", "#ffa92b", "#55c96a"][i], "#ffffff"))
            out += text(130 - i * 52, 88, str(i + 1), 22, fill="#ffffff")
        return out + text(120, 170, "1  2  3 …", 22, fill=deepen_until("#9b6aff", "#f4effc"))
    if kind == "listen":
        return (rect(10, 30, 220, 60, 16, fill="#fffdf6", stroke="#ffb3d0", stroke_width=4)
                + arabic(120, 70, "قُلْ هُوَ اللَّهُ أَحَدٌ", 26)
                + path("M90,130 h16 l20,-16 v52 l-20,-16 h-16Z", fill="#9b6aff")
                + path("M140,124 q12,16 0,32 M152,116 q22,24 0,48", fill="none",
                       stroke="#9b6aff", stroke_width=5, stroke_linecap="round"))
    if kind == "gifts":
        out = ""
        for i, c in enumerate(["#ff6f91", "#ffd21f", "#55c96a", "#4fb6ff"]):
            out += circle(40 + i * 54, 130, 22, fill=c) + face(40 + i * 54, 132, 0.9)
        for x, y in [(40, 40), (120, 30), (200, 46), (80, 70), (170, 80)]:
            out += path(rounded_star(x, y, 16, 7), fill="#ffd21f")
        return out
    if kind == "replay":
        return (circle(110, 90, 40, fill="#ff8fc8") + face(110, 92, 1.6)
                + group(_hand_markup(), transform="translate(120,100) scale(0.8)"))
    if kind == "buttons":
        out = ""
        for i, (ic, c, lab) in enumerate([("again", "#55c96a", "again"),
                                          ("left", "#4fb6ff", "next"),
                                          ("right", "#4fb6ff", "back")]):
            x = 20 + i * 76
            out += rect(x, 40, 64, 60, 18, fill=c) + _icon(ic, x + 32, 68, 0.9)
            out += text(x + 32, 126, lab, 18, fill=INK)
        return out
    if kind == "tafsir":
        return (rect(10, 30, 64, 60, 18, fill="#9b6aff") + _icon("tafsir", 42, 58, 0.85)
                + rect(90, 48, 140, 18, 8, fill="#ffd36b", stroke="#e8a020", stroke_width=2)
                + circle(130, 57, 13, fill="#ff6f91", stroke="#ffffff", stroke_width=3)
                + rect(10, 120, 64, 60, 18, fill="#ff6f91") + _icon("book", 42, 148, 0.85)
                + "".join(circle(110 + i * 40, 150, 15, fill=c) for i, c in
                          enumerate(["#ffd21f", "#55c96a", "#4fb6ff"])))
    if kind == "seekbar":
        return (rect(10, 84, 220, 22, 11, fill="#ffd36b", stroke="#e8a020", stroke_width=3)
                + rect(10, 84, 90, 22, 11, fill="#ffa92b")
                + circle(100, 95, 22, fill="#ff6f91", stroke="#ffffff", stroke_width=4)
                + group(_hand_markup(), transform="translate(86,104) scale(0.7)"))
    if kind == "grownups":
        return (path(heart_path(120, 100, 60), fill="#ff8fc8") + face(120, 96, 2.2)
                + sparkle(40, 40, 14, fill="#ffd21f") + sparkle(200, 50, 10, fill="#ffd21f"))
    raise ValueError(kind)


def _hand_markup():
    skin = "#ffd0a8"
    return path("M30,8 q8,0 8,8 v26 q6,-4 12,0 q6,-4 12,1 q7,-3 12,3 v22 q0,22 -22,24 "
                "h-10 q-14,0 -22,-14 l-12,-22 q-3,-8 4,-10 q6,-2 10,6 l0,-36 q0,-8 8,-8Z",
                fill=skin, stroke=darken(skin, 0.45), stroke_width=2.5)


def help_page_svg(index, from_right=False):
    """The card of a help page and its picture; the words are the layout's text fields. Read
    from the right, the picture stands at the left (the words take the right) and the page dots
    count from the right."""
    from .data import help_pages

    pic = help_pages()[index]["picture"]
    d = Defs()
    w, h = HELP_W, HELP_H
    body = rect(0, 8, w, h - 8, 34, fill=INK, opacity=0.16)
    body += rect(0, 0, w, h - 8, 34, fill=d.lin(["#fffdf6", "#f6f0ff"]), stroke="#c8b8ff",
                 stroke_width=5)
    if pic:
        # The picture's box is 240 wide, 18 in from the card's edge.
        body += group(_mini(pic, d), transform=f"translate({18 if from_right else w - 258},{70})")
    here = 8 - index if from_right else index
    dots = "".join(circle(w / 2 - 80 + i * 20, h - 32, 6 if i == here else 4.5,
                          fill="#ff6f91" if i == here else "#d8c8ff") for i in range(9))
    body += dots
    title = f"help page {index + 1}" + (" (read from the right)" if from_right else "")
    return document(w, h, body, d, title=title)


DONE_STAR = 40


def done_star_svg():
    """The star the index puts inside a finished part's button, at its foot: gold with a deep
    outline, so that it reads on every button colour and on the strip."""
    d = Defs()
    s = DONE_STAR
    body = path(rounded_star(s / 2, s / 2 + 1, 19, 9), fill=d.lin(["#fff3a0", "#ffc21a"]),
                stroke="#7a4a00", stroke_width=2.4, stroke_linejoin="round")
    return document(s, s, body, d, title="finished part star")


# ---------------------------------------------------------------------------------------------
# The parents' corner: a calm card of settings for grown-ups, its choice buttons and its wide
# buttons. The words are the layout's text fields, so that a translation needs no new drawing.

PARENTS_CARD_W, PARENTS_CARD_H = 640, 438
PARENTS_LANG_W, PARENTS_LANG_H = 104, 64  # six in a row, each a finger's width
PARENTS_CHOICE = 64
PARENTS_WIDE_W, PARENTS_WIDE_H = 250, 72
PARENTS_ACCENT = "#4a5bd0"  # white words on it read at 5.7 : 1


def parents_card_svg():
    d = Defs()
    w, h = PARENTS_CARD_W, PARENTS_CARD_H
    body = rect(0, 8, w, h - 8, 30, fill=INK, opacity=0.18)
    body += rect(0, 0, w, h - 8, 30, fill=d.lin(["#fbfcff", "#eef1ff"]), stroke="#aab6ff",
                 stroke_width=4)
    return document(w, h, body, d, title="parents' corner card")


def parents_choice_svg(chosen, pressed):
    """A numbered choice: white with a blue ring, or yellow when it is the one chosen."""
    d = Defs()
    s = PARENTS_CHOICE
    dy = 2 if pressed else 0
    # Chosen: a warm yellow that the same dark number reads on, ringed thicker.
    fill = "#ffe27a" if chosen else "#ffffff"
    if pressed:
        fill = darken(fill, 0.12)
    body = rect(3, 7, s - 6, s - 9, 16, fill=darken(PARENTS_ACCENT, 0.35), opacity=0.5)
    body += rect(3, 3 + dy, s - 6, s - 9, 16, fill=fill, stroke=PARENTS_ACCENT,
                 stroke_width=5 if chosen else 3)
    title = "parents' corner choice" + (" (chosen)" if chosen else "") + \
        (" (pressed)" if pressed else "")
    return document(s, s, body, d, title=title)


def parents_wide_svg(pressed):
    d = Defs()
    w, h = PARENTS_WIDE_W, PARENTS_WIDE_H
    dy = 2 if pressed else 0
    c = darken(PARENTS_ACCENT, 0.12) if pressed else PARENTS_ACCENT
    body = rect(3, 7, w - 6, h - 9, 18, fill=darken(PARENTS_ACCENT, 0.4))
    body += rect(3, 3 + dy, w - 6, h - 9, 18, fill=c)
    return document(w, h, body, d, title="parents' corner button" + (" (pressed)" if pressed else ""))


def parents_lang_svg(pressed):
    d = Defs()
    w, h = PARENTS_LANG_W, PARENTS_LANG_H
    dy = 2 if pressed else 0
    c = darken(PARENTS_ACCENT, 0.12) if pressed else PARENTS_ACCENT
    body = rect(6, 10, w - 12, h - 14, 16, fill=darken(PARENTS_ACCENT, 0.4))
    body += rect(6, 6 + dy, w - 12, h - 14, 16, fill=c)
    return document(w, h, body, d, title="parents' corner language" + (" (pressed)" if pressed else ""))


def parents_lang_ring_svg():
    """Around the language chosen: a warm ring, the button itself unchanged."""
    w, h = PARENTS_LANG_W, PARENTS_LANG_H
    body = rect(2, 2, w - 4, h - 4, 19, fill="none", stroke="#ffc21a", stroke_width=4)
    return document(w, h, body, Defs(), title="parents' corner language chosen")


def parents_svgs():
    out = [("parents/parents_card.svg", parents_card_svg()),
           ("parents/parents_lang_ring.svg", parents_lang_ring_svg())]
    for pressed, suffix in ((False, ""), (True, "_down")):
        out.append((f"parents/parents_choice{suffix}.svg", parents_choice_svg(False, pressed)))
        out.append((f"parents/parents_choice_on{suffix}.svg", parents_choice_svg(True, pressed)))
        out.append((f"parents/parents_wide{suffix}.svg", parents_wide_svg(pressed)))
        out.append((f"parents/parents_lang{suffix}.svg", parents_lang_svg(pressed)))
    return out

"""The layout files (docs/layout-format.md), one per symbol, in design units of 850 x 480."""

import math
import random

from . import data, gifts, promo_art, ui
from .gift_art import CONFETTI_COLOURS, GIFT_HOLD, STAR_COLOURS
from .scenes import PICTURE_CENTRE, SLOT0_105

FORMAT = "lumisa-layout/1"
DESIGN_W = 850
# The way back of a mirrored screen stands at its right and points right.
RETURN_MIRRORED = {"mirror_asset": "btn_return_rtl", "mirror_down": "btn_return_rtl_down"}


MIRRORED, FREE = "mirrored", "free"


def layout(name, children, direction, states=1, labels=None, autoplay=False, width=None):
    """`direction`: how the layout answers a language read from the right. MIRRORED reflects it
    across its box (`width` wide from its registration point; 0, a point, when not given) where
    direction means something (an order, an arrow, a fill); FREE keeps it as it is."""
    out = {"format": FORMAT, "name": name, "direction": direction}
    if width:
        out["width"] = width
    out.update({"states": states, "labels": labels or {}, "autoplay": autoplay,
                "children": children})
    return out


def _el(kind, name=None, x=0, y=0, span=None, keys=None, **fields):
    e = {"kind": kind}
    if name:
        e["name"] = name
    if x:
        e["x"] = round(x, 2)
    if y:
        e["y"] = round(y, 2)
    e.update(fields)
    if span:
        e["states"] = list(span)
    if keys:
        e["keys"] = keys
    return e


def picture(asset, x=0, y=0, name=None, span=None, keys=None, **fields):
    return _el("picture", name, x, y, span, keys, asset=asset, **fields)


def button(name, asset, x, y, span=None, down=True, keys=None, **fields):
    extra = {"down": asset + "_down"} if down else {}
    return _el("button", name, x, y, span, keys, asset=asset, **extra, **fields)


def marker(name, x, y, span=None):
    return _el("marker", name, x, y, span)


def symbol_clip(name, symbol, x=0, y=0, span=None, **fields):
    return _el("clip", name, x, y, span, symbol=symbol, **fields)


def inline_clip(name, states, children, x=0, y=0, labels=None, autoplay=False, span=None,
                keys=None, **fields):
    definition = {"states": states, "labels": labels or {}, "autoplay": autoplay,
                  "children": children}
    return _el("clip", name, x, y, span, keys, clip=definition, **fields)


_TRANSLATIONS = None


def one_line(size):
    """The height of a one-line box: room for Amiri's line (Urdu is set in it), the tallest of
    the faces; the words start at the top, so a taller box moves no text."""
    return math.ceil(size * 1.8)


def text_field(name, x, y, width, height, size=16, color="#2b2356", align="center", span=None,
               rich=False, text="", **fields):
    global _TRANSLATIONS
    if _TRANSLATIONS is None:
        _TRANSLATIONS = data.translations()
    content = {"html": text} if rich else {"text": text}
    if text in _TRANSLATIONS:
        content["translations"] = dict(sorted(_TRANSLATIONS[text].items()))
    return _el("text", name, x, y, span, **content, width=width, height=height, size=size,
               color=color, align=align, **fields)


def frames(asset_names, hold):
    """Pictures that each show for `hold` states in a row: a flip-book."""
    return [picture(a, span=(i * hold + 1, (i + 1) * hold)) for i, a in enumerate(asset_names)]


def key(state, **values):
    k = {"state": state}
    k.update({n: (round(v, 2) if isinstance(v, float) else v) for n, v in values.items()})
    return k


# ---------------------------------------------------------------------------------------------
# Gifts, stars, seek bar


def gift_layouts():
    out = []
    for name, (_, motion, _) in gifts.GIFTS.items():
        states = gifts.FRAMES * GIFT_HOLD
        children = frames([f"{name}_{i + 1}" for i in range(gifts.FRAMES)], GIFT_HOLD)
        if name == "G001001":
            # The garlands frame a whole verse card: were they pressable, a shuffled surah that
            # puts this gift in an ordinary slot would lose the buttons under that card. A press
            # lands on a gift-sized, invisible area at its centre instead, as on any other gift.
            for child in children:
                child["touchable"] = False
            # Where a shuffled pool puts the frame in a gift's slot, the code hides the garlands
            # and shows a bunch of their bubbles instead (each group spans every state).
            bubbles = frames([f"G001001_bubbles_{i + 1}" for i in range(gifts.FRAMES)], GIFT_HOLD)
            for child in bubbles:
                child["touchable"] = False
            children = [picture("G001001_touch"),
                        {"kind": "group", "name": "garlands", "children": children,
                         "touchable": False},
                        {"kind": "group", "name": "bubbles", "children": bubbles,
                         "touchable": False, "visible": False}]
        if name == "G111001":
            # The flower follows the pot's bounce, so that it stays planted while the gift plays.
            follow = []
            for i in range(gifts.FRAMES):
                follow.append(key(i * GIFT_HOLD + 1, y=float(motion[i][2])))
                follow.append(key((i + 1) * GIFT_HOLD, y=float(motion[i][2])))
            # A press on the flower is a press on the pot beneath it: the gift answers a press on
            # its own artwork only, and the flower's picture covers the whole gift.
            children.append(inline_clip(
                "FLOWER", states, frames([f"G111001_flower_{i + 1}" for i in range(gifts.FRAMES)],
                                         GIFT_HOLD), keys=follow, touchable=False))
        out.append(layout(name, children, FREE, states=states))
    return out


STAR_STATES = 30


# The stars are sewn along the hem of the verse card: below the verse's ink (56 under the anchor
# at most), so that a verse replayed over them stays readable, and above the top row of gifts
# (79 under the anchor at the closest), so that no gift hides behind them. Surah 107 shows them
# at a fixed point left of and below its card's middle, so the row is no wider than that point
# leaves room for on the stage, and that much lower still clears its gifts. They take no touches:
# the gifts under them are pressed to replay their verses. Opaque and rimmed in ink inside a
# white edge, they read on every background.
STARS_HALF_W = 198
STARS_DROP = 67.5
STARS_SCALE = 0.33  # 21 units: the band between the ink and the gifts is 23


def group_stars():
    """Seven stars in a row on the card's hem: each swells on its own phase (never fading, never
    leaving the band), and the loop of 30 states closes on itself. They do not turn: a turned
    picture is drawn afresh every frame, which a phone's software renderer pays for dearly."""
    count = 7
    colours = list(STAR_COLOURS)
    children = []
    for i in range(count):
        x = -STARS_HALF_W + i * 2 * STARS_HALF_W / (count - 1)
        phase = i * 2 * math.pi / count * 2
        keys = []
        for s in (1, 6, 11, 16, 21, 26, STAR_STATES):
            a = (s - 1) / STAR_STATES * 2 * math.pi + phase
            keys.append(key(s, scale=STARS_SCALE * (0.97 + 0.03 * math.sin(a))))
        children.append(picture(colours[i % len(colours)], x, STARS_DROP, keys=keys,
                                touchable=False))
    return layout("GroupStars", children, FREE, states=STAR_STATES, autoplay=True)


CELEBRATION_STATES = 75
CELEBRATION_HALF_H = 56  # inside the verse card, and on the stage at surah 105's high point


def celebration():
    """After the last verse of a part: three big stars pop into the empty verse card one after
    another, with a burst of confetti, for two and a half seconds; the code then takes it away.
    It takes no touches."""
    children = []
    rng = random.Random(1105)
    for i in range(24):
        ang = 2 * math.pi * i / 24 + rng.uniform(-0.12, 0.12)
        reach = rng.uniform(0.55, 1.0)
        x = math.cos(ang) * 350 * reach
        y = math.sin(ang) * 38 * reach
        start = 8 + (i % 3) * 2
        children.append(picture(
            f"confetti_{i % len(CONFETTI_COLOURS) + 1}", 0, 0, touchable=False,
            keys=[key(1, x=0.0, y=0.0, alpha=0.0, scale=0.4),
                  key(start, x=0.0, y=0.0, alpha=1.0, scale=0.8),
                  key(start + 14, x=x, y=y, scale=1.3),
                  key(CELEBRATION_STATES - 12, x=x * 1.05, y=y + 12, alpha=1.0),
                  key(CELEBRATION_STATES, x=x * 1.05, y=y + 14, alpha=0.0, scale=1.0)]))
    for x, asset, size, start in ((-150, "big_stars_pink", 0.72, 5), (150, "big_stars_blue", 0.72, 9),
                                  (0, "big_stars_gold", 0.86, 2)):
        children.append(picture(
            asset, x, 0, touchable=False,
            keys=[key(1, scale=0.05, alpha=0.0), key(start, scale=0.05, alpha=0.0),
                  key(start + 5, scale=size * 1.15, alpha=1.0), key(start + 9, scale=size),
                  key(start + 30, scale=size * 1.06), key(start + 40, scale=size)]))
    for x, y, on in ((-250, -20, 14), (240, -24, 20), (-70, 34, 26), (80, -36, 32),
                     (300, 20, 40), (-310, 22, 46)):
        children.append(picture("stars_twinkle", x, y, touchable=False,
                                keys=[key(1, alpha=0.0, scale=0.4), key(on, alpha=0.0, scale=0.4),
                                      key(on + 5, alpha=1.0, scale=1.0),
                                      key(on + 10, alpha=0.0, scale=0.4)]))
    return layout("Celebration", children, FREE, states=CELEBRATION_STATES)


def seek_bar_layouts():
    # The pictures carry the top-left registration; the player makes clips of these layouts.
    # Track_mc: state 1 is the bare track, state k + 1 the groove filled k steps of 33 (the part
    # already played). Fader_btn: state 1 at rest, state 2 held.
    # Read from the right, the groove fills from its right end (the player moves the knob).
    steps = ui.TRACK_FILL_STEPS
    track = [picture("Track_mc")] + [
        picture(f"track_fill_{k:02d}", span=(k + 1, k + 1), touchable=False,
                mirror_asset=f"track_fill_{k:02d}_rtl")
        for k in range(1, steps + 1)]
    knob = [picture("Fader_btn", span=(1, 1)), picture("Fader_btn_down", span=(2, 2))]
    return [layout("Track_mc", track, MIRRORED, states=steps + 1, width=ui.TRACK_W),
            layout("Fader_btn", knob, FREE, states=2)]


# ---------------------------------------------------------------------------------------------
# Title screen


def title_screen():
    title = (2, 2)
    children = [
        picture("bg_title", 425, 240),
        # Held for two seconds, it leads a grown-up to the parents' corner.
        picture("title_logo", 425, 128, name="titleLogo"),
        # Fills around the logo while it is held (the code shows it and moves it on a step each
        # two ticks); it takes no touches, so the hold stays on the logo.
        inline_clip("parentsHoldRing", ui.HOLD_RING_STEPS,
                    [picture(f"hold_ring_{k:02d}", span=(k, k), touchable=False)
                     for k in range(1, ui.HOLD_RING_STEPS + 1)],
                    425, 128, visible=False, touchable=False),
        button("button_Start", "btn_start", 425, 300, span=title),
        button("HELP_B", "btn_help", 250, 310, span=title),
        button("ourApps1", "btn_more_apps", 600, 310, span=title),
        button("exit_btn2", "btn_exit", 800, 50, span=title),
        symbol_clip("banner1", "ADRandom1_145", 22, 398),
        symbol_clip("banner5", "ADRandom5_149", 608, 398),
    ]
    return layout("TitleScreen", children, FREE, states=2, labels={"startup": 1, "title": 2})


# ---------------------------------------------------------------------------------------------
# Index screen

COLUMN_PITCH = 90
FIRST_COLUMN = 850  # strip coordinates of the clips of surah 1 and 78
ROW_Y = (185, 325)
PART_PITCH = 96
STRIP_CENTRE = (40, 255)


def clip_position(index):
    """Two rows, right to left: clip k stands in column k // 2, row k % 2."""
    return FIRST_COLUMN - COLUMN_PITCH * (index // 2), ROW_Y[index % 2]


def index_clip(row):
    clip, surah, parts = row["clip"], row["surah"], row["part_buttons"]
    face = f"index_surah_{surah:03d}"
    if parts == 0:
        children = [button("btn1sub0", face, 0, 0,
                           keys=[key(1, scale=1.0), key(2, scale=1.12)])]
        return inline_clip(clip, 2, children, *clip_position(row["index"]),
                           labels={"closed": 1, "chosen": 2})
    children = []
    for k in range(1, parts + 1):
        out_x = -PART_PITCH * k
        keys = [
            key(1, x=0, y=0, scale=0.3, alpha=0.0, visible=False),
            key(2, x=0, y=0, scale=0.3, alpha=0.0, visible=True),
            key(6, x=out_x / 2, y=-20, scale=0.7, alpha=0.8),
            key(10, x=out_x, y=0, scale=1.0, alpha=1.0, visible=True),
            key(11, x=out_x, y=0, scale=1.0, alpha=1.0, visible=True),
            key(15, x=out_x / 2, y=-20, scale=0.7, alpha=0.8),
            key(19, x=0, y=0, scale=0.3, alpha=0.0, visible=True),
            key(20, x=0, y=0, scale=0.3, alpha=0.0, visible=False),
        ]
        children.append(button(f"btn1sub{k}", f"index_part_{k}", 0, 0, keys=keys))
    children.append(button("btn1sub0", face, 0, 0))
    # The close badge is a target of a finger's size around its small picture: its tap reaches
    # the clip as a tap on the card does, and folds the parts away.
    children.append(button("btn1close", "index_close_badge", -34, -54, down=False,
                           hit=[-32, -32, 64, 64],
                           keys=[key(1, visible=False), key(9, visible=False),
                                 key(10, visible=True), key(11, visible=False)]))
    labels = {"closed": 1, "opening": 2, "open": 10, "closing": 11, "end": 20}
    return inline_clip(clip, 20, children, *clip_position(row["index"]), labels=labels)


def index_screen():
    strip = [picture("index_strip", *STRIP_CENTRE)]
    strip += [index_clip(row) for row in data.selection_rows()]
    children = [
        picture("bg_index", 425, 240),
        _el("group", "BL", -90, 0, children=strip),
        button("button_Return", "btn_return", 50, 50),
        button("exit_btn", "btn_exit", 800, 50),
        symbol_clip("banner2", "ADRandom2_143", 22, 404),
        symbol_clip("waitPanelS", "waitPanelS", 425, 240, touchable=False),
        symbol_clip("hintLead", "Symbol33bnjjj_279", 0, 0, touchable=False),
        symbol_clip("ExitClipe", "ExitClipe", 0, 0),
    ]
    # The strip already runs right to left, in the Quran's order, whatever the language.
    return layout("IndexScreen", children, FREE, states=1, labels={"index": 1, "EXitPanel": 1})


# ---------------------------------------------------------------------------------------------
# Exit panel, hints, wait clip

NO_BUTTON = (380, 178)
YES_BUTTON = (550, 178)
MORE_APPS = (718, 200)
SLOT_XS = (150, 350, 550)
SLOT_Y = 308


def exit_panel():
    s = (2, 2)
    children = [
        picture("exit_dim", 425, 240, span=s),
        picture("exit_card", 425, ui.PANEL["y"] + ui.PANEL["h"] / 2, span=s),
        inline_clip("boyMovie", 20, frames([f"boy_{i + 1}" for i in range(4)], 5), 150, 165,
                    span=s),
        button("button_No", "btn_no", *NO_BUTTON, span=s),
        button("button_yes", "btn_yes", *YES_BUTTON, span=s),
        inline_clip("playHand", 24, [picture("hint_hand", scale=0.75, mirror="point", keys=[
            key(1, x=0, y=0), key(7, x=-6, y=-8), key(13, x=0, y=0), key(19, x=-6, y=-8),
            key(24, x=0, y=0)])], NO_BUTTON[0] - 62, NO_BUTTON[1] + 22, autoplay=True, span=s,
            touchable=False, mirror="point"),
        button("ourApps1m1", "btn_more_apps", *MORE_APPS, span=s),
        button("h1nt12", "hint_bubble", MORE_APPS[0] - 8, MORE_APPS[1] + 76, down=False, span=s),
    ]
    for k, x in enumerate(SLOT_XS, 1):
        children.append(picture("exit_slot", x, SLOT_Y, name=f"demo{k}Ax", span=s))
        children.append(text_field(f"textA{k}", x, SLOT_Y + 97, ui.SLOT_W, 22, size=14,
                                   span=s, rich=True))
        children.append(button(f"btnLoad{k}Ax", "btn_reload", x + ui.SLOT_W - 26, SLOT_Y + 28,
                               span=s))
    # The longest status (the load error) takes two lines of the box.
    children.append(text_field("infoBox", 150, 426, 550, 36, size=14, color="#6a4ad0", span=s))
    children.append(symbol_clip("h1nt1xxx2", "Symbol33hintsxxx_280", 0, 0, span=s,
                                touchable=False))
    # Read from the right, No and Yes change sides with everything else on the card.
    return layout("ExitClipe", children, MIRRORED, states=2, labels={"start": 1, "panel": 2},
                  autoplay=True, width=DESIGN_W)


LEAD_HINT_STATES = 240


def lead_hint():
    """Shows how to drag the strip (states 1..73; it stops on 74, hidden), and, when played on,
    how to tap a surah (75..236); on 237 it is back at its start, hidden."""
    # The hand works along the strip's lower rim, below the second row's names, and taps surah
    # 78's card there: it points up, so whatever stands above its fingertip stays in view.
    a, b = (430, 388), (640, 388)
    tap = (760, 384)
    hand = [
        key(1, x=a[0], y=a[1], alpha=0.0, scale=1.0), key(8, x=a[0], y=a[1], alpha=1.0),
        key(28, x=b[0], y=b[1]), key(40, x=a[0], y=a[1]), key(60, x=b[0], y=b[1], alpha=1.0),
        key(72, x=b[0], y=b[1], alpha=0.0), key(74, x=a[0], y=a[1], alpha=0.0),
        key(75, x=700, y=384, alpha=0.0), key(90, x=tap[0], y=tap[1], alpha=1.0, scale=1.0),
        key(100, scale=0.85), key(110, scale=1.0), key(125, scale=0.85), key(135, scale=1.0),
        key(160, x=a[0], y=a[1]), key(190, x=b[0], y=b[1]), key(220, x=a[0], y=a[1], alpha=1.0),
        key(236, alpha=0.0), key(237, x=a[0], y=a[1], alpha=0.0, scale=1.0),
        key(LEAD_HINT_STATES, x=a[0], y=a[1], alpha=0.0),
    ]
    arrows = [key(1, alpha=0.0), key(8, alpha=0.9), key(60, alpha=0.9), key(72, alpha=0.0),
              key(150, alpha=0.0), key(165, alpha=0.9), key(220, alpha=0.9), key(236, alpha=0.0),
              key(LEAD_HINT_STATES, alpha=0.0)]
    children = [picture("hint_arrows", 535, 448, keys=arrows), picture("hint_hand", keys=hand)]
    return layout("Symbol33bnjjj_279", children, FREE, states=LEAD_HINT_STATES,
                  labels={"start": 1, "rest": 74, "home": 237}, autoplay=True)


FOLLOW_HINT_STATES = 220


def follow_hint():
    """Inside the exit panel: a hand goes to the more-apps button and taps it (2..199); the
    bubble h1nt12 comes back on 200, and the hand has faded out by then."""
    t = (MORE_APPS[0] - 6, MORE_APPS[1] + 10)
    hand = [
        key(1, x=560, y=330, alpha=0.0, scale=1.0), key(2, x=560, y=330, alpha=0.0),
        key(20, x=640, y=290, alpha=1.0), key(60, x=t[0], y=t[1]), key(70, scale=0.85),
        key(80, scale=1.0), key(90, scale=0.85), key(100, scale=1.0), key(150, x=t[0], y=t[1],
                                                                        alpha=1.0),
        key(185, x=t[0] + 30, y=t[1] + 40, alpha=0.0), key(FOLLOW_HINT_STATES, x=560, y=330,
                                                          alpha=0.0),
    ]
    # It follows the exit panel's more-apps button to whichever side the panel puts it; the
    # hand is placed by its fingertip.
    return layout("Symbol33hintsxxx_280", [picture("hint_hand", keys=hand, mirror="point")],
                  MIRRORED, states=FOLLOW_HINT_STATES,
                  labels={"start": 1, "play": 2, "bubble": 200}, width=DESIGN_W)


WAIT_STATES = 28


def wait_clip():
    """The advert wait clip: state 1 decides; "startWait" (2) plays a short 'one moment' up to
    the 27th state, where the banner is shown; "EXitPanelWait" (28) is the quiet rest."""
    shown = (2, 26)
    children = [
        picture("wait_card", 0, 0, span=shown),
        picture("wait_spinner", -88, 0, span=shown,
                keys=[key(2, rotation=0.0), key(26, rotation=720.0)]),
    ]
    return layout("waitPanelS", children, FREE, states=WAIT_STATES,
                  labels={"startWait": 2, "banner": 27, "EXitPanelWait": WAIT_STATES})


# ---------------------------------------------------------------------------------------------
# Help screen: each page is a card with a picture, its words as text (from
# assets/text/help_pages.json, drawn by the app) and the real artwork of the buttons it explains.

HELP_PAGES = 9
HELP_CARD_LEFT, HELP_CARD_TOP = 85, 97  # the card is 680 x 330, centred at 425, 262
HELP_TEXT_W = 370
LEAST_URDU = 18  # the least size Urdu's texts are drawn at (catalogue/languages.h)


def help_buttons(buttons, beside_picture, span):
    """The buttons a page explains, drawn with their real artwork and named. Beside the page's
    picture they stand in a row under the words; on a page without one they fill its right half."""
    out = []
    for i, (asset, caption) in enumerate(buttons):
        if beside_picture:
            x, y, scale = HELP_CARD_LEFT + 74 + i * 84, HELP_CARD_TOP + 262, 0.62
        else:
            x = HELP_CARD_LEFT + 500 + (i % 2) * 110
            y = HELP_CARD_TOP + 90 + (i // 2) * 110
            scale = 0.85
        if asset == "btn_start":
            scale *= 0.72  # drawn larger than the other buttons on the title
        out.append(picture(asset, x, y, span=span, scale=scale, touchable=False))
        # The caption hangs under the face as drawn, whatever its height.
        half_h = ui.BUTTONS[asset][4] / 2 if asset in ui.BUTTONS else 40
        # Arabic and Urdu draw it larger (catalogue/languages.h): the box is as high as their line.
        out.append(text_field(None, x - 50, y + half_h * scale + 4, 100, one_line(LEAST_URDU),
                              size=14, span=span, text=caption, touchable=False))
    return out


def help_screen():
    pages = (1, HELP_PAGES)
    words = data.help_pages()
    assert len(words) == HELP_PAGES, "nine help pages"
    children = [picture("bg_help", 425, 240)]
    for k, page in enumerate(words, start=1):
        span = (k, k)
        children.append(picture(f"help_page_{k}", 425, 262, span=span,
                                mirror_asset=f"help_page_{k}_rtl"))
        children.append(text_field(f"help_title_{k}", HELP_CARD_LEFT + 34, HELP_CARD_TOP + 26,
                                   HELP_TEXT_W, one_line(28), size=28, color="#6a4ad0",
                                   align="left",
                                   span=span, text=page["title"], touchable=False))
        beside = bool(page["picture"])
        body_h = 150 if beside and page["buttons"] else 210
        children.append(text_field(f"help_text_{k}", HELP_CARD_LEFT + 34, HELP_CARD_TOP + 78,
                                   HELP_TEXT_W, body_h, size=18, align="left", span=span,
                                   text=page["text"], touchable=False))
        children += help_buttons(page["buttons"], beside, span)
    children += [
        button("button_Return4", "btn_return", 50, 50, span=pages, **RETURN_MIRRORED),
        # Read from the right, the next page is to the left: the arrows change sides and turn.
        button("H_prevFrame", "btn_page_prev", 45, 262, span=pages,
               mirror_asset="btn_page_next", mirror_down="btn_page_next_down"),
        button("H_nextFrame", "btn_page_next", 805, 262, span=pages,
               mirror_asset="btn_page_prev", mirror_down="btn_page_prev_down"),
        symbol_clip("banner4", "ADRandom4_147", 612, 14, span=pages),
    ]
    labels = {f"page-{k}": k for k in range(1, 10)}
    labels["past-last"] = HELP_PAGES + 1
    return layout("HelpScreen", children, MIRRORED, states=HELP_PAGES + 1, labels=labels,
                  width=DESIGN_W)


# ---------------------------------------------------------------------------------------------
# Cross-promotion banners: one state per entry, the entry's picture under the pressable frame.

BANNERS = [
    # (symbol, pressable control); the entries and their pictures come from promo_art
    ("ADRandom1_145", "p1_Button"),
    ("ADRandom2_143", "p1_Button"),
    ("ADRandom4_147", "p3_Button"),
    ("ADRandom5_149", "p3_Button"),
]


def banners():
    """Each entry shows a picture of its own: no two entries of any banner share one."""
    out = []
    entries = dict(promo_art.BANNER_ENTRIES)
    for symbol, control in BANNERS:
        cx, cy = promo_art.PROMO_W / 2, promo_art.PROMO_H / 2
        first = promo_art.banner_first_entry(symbol)
        children = [picture(promo_art.promo_asset(first + k), cx, cy, span=(k + 1, k + 1))
                    for k in range(entries[symbol])]
        children.append(button(control, "promo_frame", cx, cy, down=False))
        out.append(layout(symbol, children, FREE, states=entries[symbol], width=promo_art.PROMO_W))
    return out


def parental_gate():
    """The card the parental gate shows before a link leaves the app: a sum for grown-ups, whose
    answer is typed on a keypad of ten digits (shown in gateEntry), and a close button. The
    question's words are here, with {a} and {b} where the app puts the two numbers, so that they
    can be translated; each key's digit is its label."""
    cx, cy = 425, 240
    top = cy - promo_art.GATE_H / 2
    children = [picture("exit_dim", cx, cy), picture("gate_card", cx, cy),
                text_field("gateQuestion", cx - 210, top + 78, 420, one_line(20), size=20,
                           text="For grown-ups: what is {a} + {b}?"),
                text_field("gateEntry", cx - 60, top + 114, 120, 36, size=28),
                # Where the keypad was, once three wrong answers in a row have put it away.
                text_field("gateResting", cx - 210, top + 130, 420, 96, size=22, visible=False,
                           text="Three wrong answers: the keys rest for a minute. "
                                "Try again in {s} seconds."),
                button("gateClose", "btn_exit", cx + promo_art.GATE_W / 2 - 34, top + 34)]
    pitch = promo_art.GATE_KEY + 6
    for k, digit in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, 0]):
        x = cx + (k % 5 - 2) * pitch
        y = top + 185 + (k // 5) * pitch
        label = text_field(f"gateKeyLabel{digit}", -30, -20, 60, 36, size=28, color="#ffffff",
                           text=str(digit))
        label["touchable"] = False
        children.append(_el("group", f"gateKey{digit}", x, y, children=[
            button(None, "gate_key", 0, 0), label]))
    return layout("ParentalGate", children, FREE)


# ---------------------------------------------------------------------------------------------
# Surah screen: an entry state, then one state per surah layout.

LEFT_X, RIGHT_X = 48, 802
BUTTON_ROWS = (205, 305, 405)
GIFT_AREA = (137, 713)  # centres of the outermost gifts: a 96-unit gift clears the buttons


def _rows_for(count):
    if count <= 4:
        return [count]
    if count <= 10:
        return [math.ceil(count / 2), count // 2]
    base, extra = divmod(count, 3)
    return [base + (1 if i < extra else 0) for i in range(3)]


def slot_positions(count):
    """Centres of `count` gift slots, first slot at the top right, right to left in rows."""
    rows = _rows_for(count)
    ys = {1: [300], 2: [240, 370], 3: [205, 305, 405]}[len(rows)]
    wave = 10 if len(rows) < 3 else 0
    out = []
    left, right = GIFT_AREA
    for r, n in enumerate(rows):
        pitch = min(145, (right - left) / (n - 1)) if n > 1 else 0
        width = pitch * (n - 1)
        for i in range(n):
            x = 425 + width / 2 - i * pitch
            y = ys[r] + (wave if (i + r) % 2 else -wave)
            out.append((round(x, 1), round(y, 1)))
    return out


def surah_state_children(surah, state):
    s = (state, state)
    row = data.layout_row(surah)
    centre = SLOT0_105 if surah == 105 else PICTURE_CENTRE
    children = [picture(f"bg_surah_{surah:03d}", 425, 240, span=s)]
    slots = slot_positions(row["last_marker"] + (1 if row["bsm"] else 0))
    children.append(marker("position0", *centre, span=s))
    if row["bsm"]:
        # Surah 1: the opening verse's gift has its own slot, first in reading order.
        children.append(marker("positionBSM", *slots[0], span=s))
        slots = slots[1:]
    for i, (x, y) in enumerate(slots, 1):
        children.append(marker(f"position{i}", x, y, span=s))
    ret = "button_Return105" if surah == 105 else "button_Return3"
    children.append(button(ret, "btn_return", LEFT_X, BUTTON_ROWS[0], span=s))
    if row["parts"] > 1:
        children.append(button("B_Next_part", "btn_next", LEFT_X, BUTTON_ROWS[1], span=s))
        children.append(button("B_Prevnt_part", "btn_prev", RIGHT_X, BUTTON_ROWS[0], span=s))
    children.append(button("B_Agin_part", "btn_again", LEFT_X, BUTTON_ROWS[2], span=s))
    # Lit behind the tafsir and book buttons while their mode is on (the code shows them).
    for name, row in (("lit_Tafser", 1), ("lit_Book", 2)):
        children.append(picture("btn_lit", RIGHT_X, BUTTON_ROWS[row], name=name, span=s,
                                visible=False, touchable=False))
    children.append(button("B_Tafser", "btn_tafsir", RIGHT_X, BUTTON_ROWS[1], span=s))
    children.append(button("B_Book", "btn_book", RIGHT_X, BUTTON_ROWS[2], span=s))
    # Book mode: a hand pointing at a gift until one is pressed (the code places, shows and plays
    # it: hidden, it must not keep the loop awake).
    children.append(inline_clip("bookHint", 24, [picture("hint_hand", scale=0.8, keys=[
        key(1, x=0, y=0), key(7, x=-5, y=-7), key(13, x=0, y=0), key(19, x=-5, y=-7),
        key(24, x=0, y=0)])], 0, 0, span=s, visible=False, touchable=False))
    if surah == 105:
        children.append(inline_clip("palas", 18, frames([f"palas_{i + 1}" for i in range(3)], 6),
                                    425, 448, autoplay=True, span=s, touchable=False))
    return children


def surah_screen():
    children = [picture("bg_surah_entry", 425, 240, span=(1, 1))]
    labels = {"entry": 1}
    for i, surah in enumerate(data.surahs()):
        state = i + 2
        labels[f"surah-{surah}"] = state
        children += surah_state_children(surah, state)
    # The gifts and the part arrows follow the Quran's order, read from the right in every
    # language: nothing here turns with the language.
    return layout("SurahScreen", children, FREE, states=len(data.surahs()) + 1, labels=labels)


def parents_screen():
    """The parents' corner: the language, how many times each verse is heard, resetting the
    progress (asked twice), and the way back to the title."""
    cx, top = 425, 30
    ink = "#2b2356"
    children = [picture("bg_help", 425, 240), picture("parents_card", cx, top + 222),
                text_field("parentsTitle", cx - 300, top + 12, 600, one_line(30), size=30,
                           color="#3a3490",
                           text="Parents' corner", touchable=False)]
    # One row of the languages, in the catalogue's order; a name too long for one line takes two.
    # The words start at the top of their box, so a box as high as its lines keeps them in the
    # middle of the button.
    names = tuple(language["name"] for language in data.languages())
    for k, name in enumerate(names, start=1):
        h = 42 if " " in name else 22
        label = text_field(f"languageLabel{k}", -44, -h / 2, 88, h, size=16, color="#ffffff",
                           bold=True, text=name, touchable=False)
        ring = picture("parents_lang_ring", 0, 0, name=f"languageLit{k}", visible=False,
                       touchable=False)
        x = cx + round((k - (len(names) + 1) / 2) * 106)
        children.append(_el("group", f"language{k}", x, top + 82, children=[
            button(f"languageButton{k}", "parents_lang", 0, 0), ring, label]))
    children.append(text_field("repeatTitle", cx - 300, top + 118, 600, one_line(19), size=19,
                               color=ink,
                               text="Times each verse is heard before the next one:",
                               touchable=False))
    for k in range(1, 6):
        # The box keeps inside the choice's ring, on its white (or yellow) face.
        label = text_field(f"repeatLabel{k}", -20, -18, 40, 36, size=28, color=ink, bold=True,
                           text=str(k), touchable=False)
        lit = picture("parents_choice_on", 0, 0, name=f"repeatLit{k}", visible=False,
                      touchable=False)
        children.append(_el("group", f"repeat{k}", cx + (k - 3) * 90, top + 170, children=[
            button(f"repeatButton{k}", "parents_choice", 0, 0), lit, label]))

    def wide(name, x, y, words):
        label = text_field(f"{name}Label", -115, -16, 230, one_line(20), size=20, color="#ffffff",
                           bold=True, text=words, touchable=False)
        return _el("group", name, x, y, children=[button(f"{name}Button", "parents_wide", 0, 0),
                                                  label])
    children.append(wide("resetProgress", cx - 135, top + 236, "Reset progress"))
    # The recitation's voice: the app's own sounds or a reciter the family imported; each tap
    # moves on to the next one.
    reciter = wide("reciter", cx + 135, top + 236, "Voice: the app's own")
    reciter["children"][1].update({"size": 16, "y": -11, "height": 44})
    children.append(reciter)
    children.append(text_field("parentsMessage", cx - 300, top + 270, 600, one_line(18), size=18,
                               color=ink, touchable=False))
    # The sound level and the interface sounds switched on or off (the code shows the label that
    # says which); the reset's answers take their place while the question is asked.
    children.append(wide("soundLevel", cx - 135, top + 324, "Sound: 100 %"))
    switch_labels = [text_field(f"effects{state}Label", -115, -16, 230, one_line(20), size=20,
                                color="#ffffff", bold=True, text=f"Sound effects: {words}",
                                touchable=False, visible=state == "On")
                     for state, words in (("On", "on"), ("Off", "off"))]
    effects = _el("group", "effects", cx + 135, top + 324,
                  children=[button("effectsButton", "parents_wide", 0, 0)] + switch_labels)
    children.append(effects)
    for element in (wide("resetYes", cx - 135, top + 324, "Yes, forget"),
                    wide("resetNo", cx + 135, top + 324, "No, keep")):
        element["visible"] = False
        children.append(element)
    # A reciter the family adds (on the desktop the button says to drop the recordings onto the
    # window), and how much of the voice chosen now is real recordings; the code writes it.
    children.append(wide("addReciter", cx - 135, top + 396, "Add a reciter"))
    children.append(text_field("voiceReal", cx + 15, top + 374, 240, 66, size=15, color=ink,
                               touchable=False))
    children.append(button("button_ReturnParents", "btn_return", 50, 50, **RETURN_MIRRORED))
    return layout("ParentsScreen", children, MIRRORED, labels={"corner": 1}, width=DESIGN_W)


DEMO_BANNER = (320, 50)


def demo_adverts():
    """The words of the demo advertising extension's placeholders (the app draws the panels
    itself, on these grounds): a banner strip at the bottom centre and a full-screen advert."""
    bw, bh = DEMO_BANNER
    bx, by = (DESIGN_W - bw) / 2, 480 - bh
    ink = "#5a2d82"
    children = [picture("demo_fullscreen_ground", touchable=False),
                text_field("demoFullscreenWords", 0, 0, DESIGN_W, 480, size=36, color=ink,
                           bold=True, text="Full-screen advert (demo)\n\nTap to close",
                           touchable=False),
                picture("demo_banner_ground", bx, by, touchable=False),
                text_field("demoBannerWords", bx, by, bw, bh, size=22, color=ink, bold=True,
                           text="Advert (demo)", touchable=False)]
    return layout("DemoAdverts", children, FREE)


def code_words():
    """The words the code writes itself, one text each, named by its key (catalogue/code_words.h)
    and set in the box, size and weight of the field the code writes it into, so that the linter
    holds each to every language and to that box. Never shown as a layout: the code reads the
    text in the language of the moment and writes it."""
    ink = "#2b2356"

    def message(key, words):  # the corner's parentsMessage
        return text_field(key, 0, 0, 600, one_line(18), size=18, color=ink, text=words)

    def label(key, words, size, height):  # a label on one of the corner's wide buttons
        return text_field(key, 0, 0, 230, height, size=size, color="#ffffff", bold=True,
                          text=words)

    def note(key, words):  # the title's placeholder note, on the line above the import command
        return text_field(key, 0, 0, 560, 66, size=14, color="#ffffff", text=words)

    def voice(key, words):  # the corner's voiceReal, how much of the voice is real recordings
        return text_field(key, 0, 0, 240, 66, size=15, color=ink, text=words)

    def panel(key, words):  # the import panel in front of the screen (shell/import_panel.cpp)
        return text_field(key, 0, 0, 760, 330, size=18, color=ink, text=words)

    children = [
        message("resetAskFirst", "Forget every finished part? The stars on the index go too."),
        message("resetAskAgain", "Are you sure? This cannot be undone."),
        message("resetDone", "Progress reset: every part is new again."),
        message("reciterRefused", "That reciter's recordings changed: import them again."),
        label("soundLevelWords", "Sound: %d %%", 20, one_line(20)),
        label("voicePrefix", "Voice: ", 16, 44),
        note("allTones",
             "Verses are tones until a parent adds a reciter: hold the logo, answer the sum."),
        note("someTones",
             "Some verses are tones: to add recordings, hold the logo and answer the sum."),
        message("addReciterHint", "Drop a folder or a .zip of recordings onto this window."),
        voice("voiceAllReal", "{name}: {verses} of {total} verses"),
        voice("voicePartlyReal", "{name}: {verses} of {total}; the others are tones"),
        voice("ownVoiceName", "The app's own voice"),
        voice("ownVoiceTones", "The app's own voice: every verse is a tone"),
        panel("importReading", "Reading what was dropped…"),
        panel("importProgress", "Adding the recordings: {done} of {total} files ({percent} %)"),
        panel("importAdded", "Reciter \"{name}\": recordings added: {added}"),
        panel("importMissing",
              "Verses still missing: {count} (add files named SSSVVV.mp3): {ranges}"),
        panel("importNoneMissing", "Every verse has its recording."),
        panel("importMore", "and {count} more"),
        panel("importRefused", "Files not used: {count}"),
        panel("importFailed", "Nothing was added: {error}"),
        panel("importNoFolder",
              "This run keeps nothing: there is no data folder to add a reciter to."),
        panel("importBusy", "Recordings are being added; drop the next ones when this is done."),
        panel("importUnavailable", "This version of the app cannot add recordings."),
        panel("importClose", "Tap to close."),
        # The tafsir card's part line, under the surah's name (recitation/tafsir_player.cpp).
        text_field("tafsirPart", 0, 0, 600, 34, size=16, color="#2b2356", text="Part %d of %d"),
    ]
    return layout("CodeWords", children, FREE)


def all_layouts():
    out = gift_layouts() + [group_stars(), celebration()] + seek_bar_layouts()
    out += [title_screen(), index_screen(), surah_screen(), help_screen(), exit_panel(),
            lead_hint(), follow_hint(), wait_clip()]
    out += banners()
    out.append(parental_gate())
    out.append(parents_screen())
    out.append(code_words())
    out.append(demo_adverts())
    return out

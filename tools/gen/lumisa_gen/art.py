"""Every SVG of the pack, with its sidecar registration files, as (relative path, text) pairs."""

import json

from . import gift_art, promo_art, scenes, svg, ui
from .data import surahs
from .words import translated_languages


def _reg(rx, ry):
    return json.dumps({"rx": rx, "ry": ry}) + "\n"


def all_art(surah_names):
    out = []
    out += gift_art.gift_svgs()
    out += gift_art.stars_svgs()

    # Seek bar: the player places both by their top-left corner.
    out.append(("seekbar/Track_mc.svg", ui.track_svg()))
    out.append(("seekbar/Track_mc.reg.json", _reg(0, 0)))
    out.append(("seekbar/Fader_btn.svg", ui.knob_svg()))
    out.append(("seekbar/Fader_btn.reg.json", _reg(0, 0)))
    out.append(("seekbar/Fader_btn_down.svg", ui.knob_svg(pressed=True)))
    out.append(("seekbar/Fader_btn_down.reg.json", _reg(0, 0)))
    for step in range(1, ui.TRACK_FILL_STEPS + 1):
        out.append((f"seekbar/track_fill_{step:02d}.svg", ui.track_fill_svg(step)))
        out.append((f"seekbar/track_fill_{step:02d}.reg.json", _reg(0, 0)))
        out.append((f"seekbar/track_fill_{step:02d}_rtl.svg", ui.track_fill_svg(step, True)))
        out.append((f"seekbar/track_fill_{step:02d}_rtl.reg.json", _reg(0, 0)))
    out.append(("buttons/btn_lit.svg", ui.lit_ring_svg()))

    for kind in ("title", "index", "help", "surah_entry"):
        out.append((f"backgrounds/bg_{kind}.svg", scenes.screen_background(kind)))
    for surah in surahs():
        out.append((f"backgrounds/bg_surah_{surah:03d}.svg",
                    scenes.surah_background(surah, surah_names[surah])))

    out.append(("title/title_logo.svg", ui.title_logo_svg()))
    for step in range(1, ui.HOLD_RING_STEPS + 1):
        out.append((f"title/hold_ring_{step:02d}.svg", ui.hold_ring_svg(step)))
    out += ui.button_svgs()

    out.append(("index/index_strip.svg", ui.strip_svg()))
    for surah in surahs():
        colour = scenes.theme_for(surah)["accent"]
        for pressed, suffix in ((False, ""), (True, "_down")):
            for labels, tail in ((False, ""), (True, "-label")):
                out.append((f"index/index_surah_{surah:03d}{suffix}{tail}.svg",
                            ui.surah_button_svg(surah, surah_names[surah], colour, pressed,
                                                labels)))
    for part in range(1, 7):
        for pressed, suffix in ((False, ""), (True, "_down")):
            for labels, tail in ((False, ""), (True, "-label")):
                out.append((f"index/index_part_{part}{suffix}{tail}.svg",
                            ui.part_button_svg(part, pressed, labels)))
    out.append(("index/index_close_badge.svg", ui.close_badge_svg()))
    out.append(("index/index_done_star.svg", ui.done_star_svg()))
    out += ui.parents_svgs()

    out.append(("exit_panel/exit_dim.svg", ui.exit_dim_svg()))
    out.append(("exit_panel/exit_card.svg", ui.exit_card_svg()))
    # Downloaded promotion images are fitted to the slot's box from its top-left corner.
    out.append(("exit_panel/exit_slot.svg", ui.exit_slot_svg()))
    out.append(("exit_panel/exit_slot.reg.json", _reg(0, 0)))
    for frame in range(4):
        out.append((f"exit_panel/boy_{frame + 1}.svg", ui.boy_svg(frame)))

    # The hand points with its fingertip: that is where it is placed.
    out.append(("hints/hint_hand.svg", ui.hand_svg()))
    out.append(("hints/hint_hand.reg.json", _reg(30, 8)))
    out.append(("hints/hint_bubble.svg", ui.hint_bubble_svg()))
    out.append(("hints/hint_arrows.svg", ui.swipe_arrows_svg()))

    # The grounds of the demo adverts' words, drawn from their top-left corner.
    for name, (w, h, colour) in (("demo_banner_ground", (320, 50, "#fff3b0")),
                                 ("demo_fullscreen_ground", (850, 480, "#e8f4ff"))):
        out.append((f"adverts/{name}.svg", svg.document(w, h, svg.rect(0, 0, w, h, 0, fill=colour),
                                                        title=name)))
        out.append((f"adverts/{name}.reg.json", _reg(0, 0)))
    out.append(("wait/wait_card.svg", ui.wait_card_svg()))
    out.append(("wait/wait_spinner.svg", ui.wait_spinner_svg()))

    for frame in range(3):
        out.append((f"palas/palas_{frame + 1}.svg", ui.palas_svg(frame)))

    for page in range(9):
        out.append((f"help/help_page_{page + 1}.svg", ui.help_page_svg(page)))
        out.append((f"help/help_page_{page + 1}_rtl.svg", ui.help_page_svg(page, True)))

    out += promo_art.all_promo_art()
    out += translated_art()
    return out + label_twins(out)


def translated_art():
    """NAME_CODE, the picture NAME with its words in the language CODE, for every picture that
    draws words and every language that has them all; the part buttons with their hand-made
    twins, the others' twins made as the English ones are."""
    out = []
    for part in range(1, 7):
        for code in translated_languages("part"):
            for pressed, suffix in ((False, ""), (True, "_down")):
                for labels, tail in ((False, ""), (True, "-label")):
                    out.append((f"index/index_part_{part}{suffix}_{code}{tail}.svg",
                                ui.part_button_svg(part, pressed, labels, code)))
    for name, label in ui.labelled_buttons():
        for code in translated_languages(label):
            out.append((f"buttons/{name}_{code}.svg", ui.button_svg(name, False, code)))
            out.append((f"buttons/{name}_down_{code}.svg", ui.button_svg(name, True, code)))
    for rel, english, draw in (
            ("backgrounds/bg_index", ("Choose a surah",),
             lambda c: scenes.screen_background("index", c)),
            ("exit_panel/exit_card", ("Leaving already?", "More fun apps"), ui.exit_card_svg),
            ("hints/hint_bubble", ("Tap me!",), ui.hint_bubble_svg),
            ("wait/wait_card", ("One moment…",), ui.wait_card_svg),
            ("banners/promo_frame", ("Get",), promo_art.promo_frame_svg)):
        out += [(f"{rel}_{code}.svg", draw(code)) for code in translated_languages(*english)]
    return out


# A logo is a picture, not words to read; the parental gate is its own helper's to keep. Every
# other picture with words gets a twin.
NO_TWIN = {"title_logo", "gate_card"}


def label_twins(art):
    """NAME-label for every picture that draws words and has no hand-made twin yet."""
    stems = {rel[:-4] for rel, _ in art if rel.endswith(".svg")}
    sidecars = dict(art)
    out = []
    for rel, content in art:
        if not rel.endswith(".svg") or "<text" not in content:
            continue
        stem = rel[:-4]
        name = stem.rsplit("/", 1)[-1]
        if name.endswith("-label") or stem + "-label" in stems or name in NO_TWIN:
            continue
        out.append((stem + "-label.svg", svg.label_twin(content)))
        if stem + ".reg.json" in sidecars:
            out.append((stem + "-label.reg.json", sidecars[stem + ".reg.json"]))
    return out

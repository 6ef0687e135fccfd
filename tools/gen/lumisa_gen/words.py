"""Words drawn into pictures, in every language of the app.

A picture with words in it is drawn once in English (its own name) and once for every other
language of catalogue/languages.h that has its words in assets/text/translations.json, named
NAME_CODE: the app shows that one in that language. Each translation is set in the font its
script needs (Amiri, right to left, for the languages written so) and made smaller, when it must
be, until it fits the room the English words had; Pango measures it, as librsvg will draw it.
"""

import functools
import pathlib
import re
import struct
import subprocess
import tempfile

from . import data
from .svg import FONT_ARABIC, FONT_SANS, arabic, text

_ROOT = pathlib.Path(__file__).resolve().parents[3]

# Amiri's letters are small for their size next to the Latin face's: an Arabic word set 1.2 times
# as large reads as large as the English one it stands for.
ARABIC_SCALE = 1.2


@functools.lru_cache(maxsize=None)
def languages():
    """(code, right to left) of each language after English, in the order of kLanguages."""
    header = (_ROOT / "catalogue" / "languages.h").read_text(encoding="utf-8")
    table = header[header.index("kLanguages"):]
    table = table[:table.index("};")]
    # A row may name its texts' face after the direction, and its least text size after that.
    row = (r'\{\s*"([a-z]{2,3})"\s*,\s*"[^"]*"\s*,\s*(true|false)\s*(?:,\s*"[^"]*"\s*)?'
           r'(?:,\s*[0-9.]+\s*)?\}')
    found = re.findall(row, table)
    assert found and found[0][0] == "en", "kLanguages starts with English"
    return tuple((code, rtl == "true") for code, rtl in found[1:])


def right_to_left(code):
    return dict(languages())[code]


def translation(english, code):
    """The words for `english` in the language `code`, or None while they are not written."""
    entry = data.translations().get(english)
    return entry.get(code) if entry else None


def translated_languages(*english):
    """The languages other than English that have every one of these words."""
    return [code for code, _ in languages()
            if all(translation(e, code) is not None for e in english)]


@functools.lru_cache(maxsize=None)
def width(words, size, family=FONT_SANS, weight="bold"):
    """The width in design units of `words` set at `size`, as Pango lays them out."""
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "w.png"
        desc = f"{family} {weight.capitalize()} {size}px"
        subprocess.run(["pango-view", "-q", "--margin=0", f"--font={desc}", f"--text={words}",
                        "-o", str(out)], check=True, stdout=subprocess.DEVNULL)
        head = out.read_bytes()[:24]
    return struct.unpack(">I", head[16:20])[0]


class DoesNotFit(ValueError):
    pass


def fitted_size(words, size, room, family=FONT_SANS, smallest=None):
    """The largest size, from `size` down in half units, at which `words` fit `room` units;
    never below `smallest` (half the size by default): words that do not fit even then are an
    error of the translation or of the drawing, not something to draw."""
    floor = smallest if smallest is not None else size / 2
    s = size
    while width(words, s, family) > room:
        s -= 0.5
        if s < floor:
            raise DoesNotFit(f"{words!r} does not fit {room} units even at {floor}")
    return s


# Between two lines' baselines, in sizes: Amiri's letters reach further up and down.
LINE_GAP = {FONT_SANS: 1.15, FONT_ARABIC: 1.4}
# A line's middle above its baseline, in sizes.
MIDDLE = {FONT_SANS: 0.36, FONT_ARABIC: 0.25}


def word(x, y, english, size, code, room, fill, smallest=None, arabic_size=None, two_lines=None):
    """`english` drawn at (x, y) as the English picture draws it, or, in `code`, its translation
    at a size that fits `room` units (from `arabic_size` down, in a language written right to
    left); words set smaller keep their middle where the English words' middle was. Where one
    line would have to be smaller than `smallest`, words with a space in them break onto two
    lines, if `two_lines` gives room for them: (their middle, their height)."""
    if code is None:
        return text(x, y, english, size, fill=fill)
    words = translation(english, code)
    rtl = right_to_left(code)
    family = FONT_ARABIC if rtl else FONT_SANS
    full = (arabic_size or size * ARABIC_SCALE) if rtl else size
    floor = smallest * ARABIC_SCALE if rtl and smallest else smallest
    try:
        s = fitted_size(words, full, room, family, floor)
    except DoesNotFit:
        if not two_lines or " " not in words:
            raise
        return _two_lines(x, words, full, room, family, floor, two_lines, fill)
    if rtl:
        # Arabic letters stand lower about their baseline than Latin capitals: raised a little,
        # the word's middle meets the English word's.
        return arabic(x, y - (full - s) * 0.3 - size * 0.12, words, s, fill=fill)
    return text(x, y - (size - s) * 0.36, words, s, fill=fill)


def _line(x, y, words, size, family, fill):
    if family == FONT_ARABIC:
        return arabic(x, y, words, size, fill=fill)
    return text(x, y, words, size, fill=fill)


def _two_lines(x, words, size, room, family, floor, where, fill):
    """`words` broken at the space that leaves the longer line shortest, both lines at one size
    that fits the room across and the height given."""
    middle, height = where
    gap = LINE_GAP[family]
    cuts = [i for i, c in enumerate(words) if c == " "]
    cut = min(cuts, key=lambda i: max(width(words[:i], size, family),
                                      width(words[i + 1:], size, family)))
    lines = [words[:cut], words[cut + 1:]]
    s = min([size, height / (gap + 1)] + [fitted_size(line, size, room, family, floor)
                                          for line in lines])
    first = middle - gap * s / 2 + MIDDLE[family] * s
    return "".join(_line(x, first + k * gap * s, line, s, family, fill)
                   for k, line in enumerate(lines))

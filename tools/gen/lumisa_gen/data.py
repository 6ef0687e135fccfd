"""The few catalogue figures the artwork and the layouts are drawn for.

The app's own tables live in catalogue; the pack linter holds the generated layouts
against them, so a slip here shows up as a lint failure rather than as a wrong screen.
"""

SURAHS = [1] + list(range(78, 115))

# Parts of the surahs that have more than one.
_PARTS = {78: 6, 79: 6, 80: 6, 81: 4, 82: 3, 83: 6, 84: 4, 85: 4, 86: 2, 87: 3, 88: 4, 89: 4,
          90: 2, 91: 2, 92: 2, 93: 2, 96: 3, 98: 2}

# Last numbered marker (position0..positionN) of each surah layout.
_LAST_MARKER = {1: 6, 78: 13, 79: 12, 80: 10, 81: 8, 82: 7, 83: 8, 84: 10, 85: 9, 86: 10, 87: 9,
                88: 9, 89: 10, 90: 10, 91: 10, 92: 11, 93: 6, 94: 8, 95: 8, 96: 9, 97: 5, 98: 5,
                99: 8, 100: 11, 101: 11, 102: 8, 103: 3, 104: 9, 105: 5, 106: 4, 107: 7, 108: 3,
                109: 6, 110: 3, 111: 5, 112: 4, 113: 5, 114: 6}


def parts(surah):
    return _PARTS.get(surah, 1)


def layout_row(surah):
    return {"surah": surah, "last_marker": _LAST_MARKER[surah], "bsm": surah == 1,
            "parts": parts(surah)}


def selection_rows():
    """The index clips: mainBtn0 is surah 1, mainBtn1..37 are surahs 78..114."""
    rows = []
    for index, surah in enumerate(SURAHS):
        p = parts(surah)
        rows.append({"index": index, "clip": f"mainBtn{index}", "surah": surah,
                     "part_buttons": p if p > 1 else 0})
    return rows


def help_pages():
    """The words of the help pages, from their text source."""
    import json
    import pathlib

    source = pathlib.Path(__file__).resolve().parents[3] / "assets" / "text" / "help_pages.json"
    return json.loads(source.read_text(encoding="utf-8"))["pages"]


def translations():
    """Every word the layouts show, by its English text, in the app's other languages."""
    import json
    import pathlib

    source = pathlib.Path(__file__).resolve().parents[3] / "assets" / "text" / "translations.json"
    return json.loads(source.read_text(encoding="utf-8"))["texts"]

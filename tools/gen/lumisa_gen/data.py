"""The catalogue figures the artwork and the layouts are drawn for.

They are the app's own tables (catalogue/), as the build exports them: every build writes
catalogue.json into its build folder (tools/catalogue_export). CATALOGUE_JSON says which one is
read; make_pack_sources.py sets it from --catalogue (by default build/catalogue.json).
"""

import functools
import json
import pathlib

CATALOGUE_JSON = pathlib.Path(__file__).resolve().parents[3] / "build" / "catalogue.json"


@functools.lru_cache(maxsize=None)
def catalogue():
    """The exported catalogue: languages, surahs (with their parts) and surah layouts."""
    if not CATALOGUE_JSON.is_file():
        raise SystemExit(f"{CATALOGUE_JSON} is missing: build the project first (it writes "
                         "catalogue.json), or name another build's with --catalogue")
    return json.loads(CATALOGUE_JSON.read_text(encoding="utf-8"))


def surahs():
    """Surah 1, then 78 to 114, in the order the app lists them."""
    return [s["number"] for s in catalogue()["surahs"]]


def parts(surah):
    return next(len(s["parts"]) for s in catalogue()["surahs"] if s["number"] == surah)


def layout_row(surah):
    row = next(r for r in catalogue()["layouts"] if r["surah"] == surah)
    return {"surah": surah, "last_marker": row["last_marker"], "bsm": row["bsm_marker"],
            "parts": parts(surah)}


def languages():
    """Every language of the app, English first, in the order of the catalogue's list."""
    return catalogue()["languages"]


def selection_rows():
    """The index clips: mainBtn0 is surah 1, mainBtn1..37 are surahs 78..114."""
    rows = []
    for index, entry in enumerate(catalogue()["surahs"]):
        p = len(entry["parts"])
        rows.append({"index": index, "clip": entry["index_button"], "surah": entry["number"],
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

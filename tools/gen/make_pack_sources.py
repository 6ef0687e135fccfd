#!/usr/bin/env python3
"""Writes the artwork (assets/art/**.svg), the layouts (assets/layouts/*.json) and the interface
sounds (assets/sounds/*.wav) of the pack, and the browser page's pictures (platform/web/site/).

The outputs are committed; the build does not run this script. Run it after changing the
drawings or the layout rules:

    python3 tools/gen/make_pack_sources.py [--catalogue BUILD/catalogue.json]

The catalogue's figures (languages, surahs, parts, layouts' markers) come from catalogue.json,
which every build writes into its build folder; build first.

Every SVG and .reg.json under assets/art and every assets/layouts/*.json is made here, so those
are removed first: a drawing that was taken out of the script does not linger in the pack.
"""

import argparse
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from lumisa_gen import art, data, layouts, page_art, sounds  # noqa: E402


def format_layout(value, indent=0):
    """JSON with one element per line: easy to read and to diff, yet not thousands of lines."""
    pad = " " * indent
    if isinstance(value, dict) and "children" in value:
        items = []
        for k, v in value.items():
            if k == "children":
                continue
            if k == "clip":
                items.append(f'{pad}  "clip": {format_layout(v, indent + 2).lstrip()}')
            else:
                items.append(f"{pad}  {json.dumps(k)}: {json.dumps(v, ensure_ascii=False)}")
        kids = [format_layout(c, indent + 4) for c in value["children"]]
        body = ",\n".join(kids)
        items.append(f'{pad}  "children": [\n{body}\n{pad}  ]' if kids else
                     f'{pad}  "children": []')
        return pad + "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, dict) and isinstance(value.get("clip"), dict):
        head = {k: v for k, v in value.items() if k != "clip"}
        inner = format_layout(value["clip"], indent + 2).lstrip()
        text = json.dumps(head, ensure_ascii=False)
        return f'{pad}{text[:-1]}, "clip": {inner}' + "}"
    return pad + json.dumps(value, ensure_ascii=False)


def main():
    here = pathlib.Path(__file__).resolve()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=here.parents[2],
                        help="the repository (default: the one holding this script)")
    parser.add_argument("--catalogue", type=pathlib.Path, default=None,
                        help="the catalogue.json a build wrote (default: ROOT/build/catalogue.json)")
    args = parser.parse_args()
    data.CATALOGUE_JSON = args.catalogue or args.root / "build" / "catalogue.json"
    assets = args.root / "assets"

    surahs = json.loads((assets / "text" / "surahs.json").read_text(encoding="utf-8"))
    names = {s["number"]: s["name_arabic"] for s in surahs["surahs"]}

    art_dir = assets / "art"
    if art_dir.exists():
        for old in list(art_dir.rglob("*.svg")) + list(art_dir.rglob("*.reg.json")):
            old.unlink()
        for folder in sorted(art_dir.rglob("*"), reverse=True):
            if folder.is_dir() and not any(folder.iterdir()):
                folder.rmdir()
    count = 0
    for rel, content in art.all_art(names):
        target = art_dir / rel
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(content, encoding="utf-8")
        count += rel.endswith(".svg")

    layout_dir = assets / "layouts"
    layout_dir.mkdir(parents=True, exist_ok=True)
    for old in layout_dir.glob("*.json"):
        old.unlink()
    made = layouts.all_layouts()
    for item in made:
        text = format_layout(item) + "\n"
        json.loads(text)  # the formatter must never write anything but valid JSON
        (layout_dir / f"{item['name']}.json").write_text(text, encoding="utf-8")

    sound_dir = assets / "sounds"
    sound_dir.mkdir(parents=True, exist_ok=True)
    for old in sound_dir.glob("*.wav"):
        old.unlink()
    effects = sounds.all_sounds()
    for name, wav in effects:
        (sound_dir / name).write_bytes(wav)
    site = args.root / "platform" / "web" / "site"
    for rel, content in page_art.all_page_art():
        (site / rel).write_text(content, encoding="utf-8")
    print(f"wrote {count} drawings, {len(made)} layouts and {len(effects)} sounds under {assets}")


if __name__ == "__main__":
    main()

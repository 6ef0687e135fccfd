#!/usr/bin/env python3
"""Each floor sees only the floors it links: an include that breaks the layering must not compile.

Compiles a one-line file with the very flags the build gives a source of each floor
(compile_commands.json), including a header the floor may or may not reach.
usage: floors_refuse_wrong_includes.py SOURCE_DIR BUILD_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (floor whose flags are used, header included, whether it must compile)
CASES = [
    # Only app/ and the tests reach a backend.
    ("state", "platform/sdl/sdl_backend.h", False),
    ("shell", "platform/headless/script.h", False),
    ("platform/scene", "platform/headless/script.h", False),
    ("platform/services", "platform/sdl/sdl_backend.h", False),
    ("recitation", "platform/web/web_audio.h", False),
    ("app", "platform/sdl/sdl_backend.h", True),
    ("app", "platform/headless/script.h", True),
    # The platform's libraries, bottom up: base, storage, then scene and audio, then services.
    ("platform/base", "platform/storage/store.h", False),
    ("platform/storage", "platform/scene/node.h", False),
    ("platform/scene", "platform/audio/mixer.h", False),
    ("platform/audio", "platform/services/http.h", False),
    ("platform/scene", "platform/storage/asset_pack.h", True),
    ("platform/services", "platform/audio/audio.h", True),
    # The subsystems know the shared record and the tables, never each other or what is above.
    ("state", "platform/services/runtime.h", True),
    ("index", "recitation/surah_screen.h", False),
    ("promo", "shell/root.h", False),
    ("catalogue", "platform/base/trace.h", False),
    ("index", "catalogue/surah_catalogue.h", True),
]


# app/ holds more than the program: its flags are the program's own (main.cpp, target lumisa).
PROGRAM = {"app": ("main.cpp", "lumisa.dir")}


def flags_of(commands, source_dir, build_dir, floor):
    prefix = os.path.join(source_dir, floor) + os.sep
    # A unity build compiles a folder's sources as one file in the build tree.
    unity = os.path.join(build_dir, floor, "CMakeFiles") + os.sep
    source, target = PROGRAM.get(floor, ("", ""))
    if target:
        unity = os.path.join(unity, target) + os.sep
    for entry in commands:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if (os.path.dirname(path) + os.sep == prefix and path.endswith(".cpp")
                and (not source or os.path.basename(path) == source)) or (
                path.startswith(unity) and path.endswith(".cxx")):
            args = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], path, args
    raise SystemExit(f"no source of {floor} in compile_commands.json")


def main():
    source_dir, build_dir = (os.path.realpath(a) for a in sys.argv[1:3])
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    wrong = []
    with tempfile.TemporaryDirectory() as tmp:
        for floor, header, allowed in CASES:
            directory, source, args = flags_of(commands, source_dir, build_dir, floor)
            probe = os.path.join(tmp, "probe.cpp")
            with open(probe, "w") as f:
                f.write(f'#include "{header}"\n')
            # The compiler and its flags, without the launcher, the output and the source.
            out, skip = [], False
            for a in args:
                if skip:
                    skip = False
                    continue
                if a in ("-o", "-c"):
                    skip = a == "-o"
                    continue
                if os.path.realpath(os.path.join(directory, a)) == source or a.endswith("ccache"):
                    continue
                out.append(a)
            result = subprocess.run(out + ["-fsyntax-only", probe], cwd=directory,
                                    capture_output=True, text=True, timeout=120)
            compiled = result.returncode == 0
            # Refused for the right reason: the floor does not reach the header at all.
            unreachable = f"{header}: No such file or directory" in result.stderr
            if not compiled and (allowed or not unreachable):
                print(result.stderr[-2000:])
            status = "compiles" if compiled else "refused" if unreachable else "FAILS otherwise"
            print(f"{floor:20} {header:34} {status}")
            if compiled != allowed or (not compiled and not unreachable):
                wrong.append(f"{floor} including {header} should be "
                             f"{'allowed' if allowed else 'refused'}")
    for w in wrong:
        print("WRONG:", w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

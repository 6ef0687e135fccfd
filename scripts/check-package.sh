#!/usr/bin/env bash
# Builds the Debian packages (the source, lumisa and lumisa-data) from a clean clone of the commit
# checked out (not the working tree's changes), and checks them as a distribution would: the build
# reads nothing of the system outside its Build-Depends; lintian has no error or warning on the
# source or the binaries; Depends and Recommends name every library the program opens on use; a
# second build of the program in another folder gives the same bytes; unpacked into a folder of
# its own (never over the machine's own), the program runs headless and under Xvfb without the
# recommended libraries; its AppStream metainfo validates, pedantic. Nothing is installed on the
# machine, so it needs no root; it needs the test packages (scripts/setup.sh --tests). One line
# per step; a failing step shows its log. WORK holds the builds and the logs; nothing is left
# anywhere else (the temporary files and the runs' home folder are in WORK too).
#   bash scripts/check-package.sh [WORK]   (default: build-package in the repository)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(realpath -m "${1:-$root/build-package}")
jobs=${PACKAGE_JOBS:-$(nproc)}
export DEB_BUILD_OPTIONS="parallel=$jobs"
rm -rf "$work" && mkdir -p "$work/logs" "$work/tmp" "$work/home"

step() { printf 'package: %s\n' "$*"; }
fail() {
  echo "package: FAILED: $1" >&2
  if [ -n "${2:-}" ] && [ -f "$2" ]; then tail -n 60 "$2" >&2; fi
  exit 1
}
# run LOG COMMAND...: the command's output goes to the log, shown only when it fails.
run() {
  local log=$work/logs/$1
  shift
  "$@" >"$log" 2>&1 || fail "$*" "$log"
}

git clone -q --no-local "$root" "$work/first/lumisa"
git clone -q --no-local "$root" "$work/second/in/another/folder/lumisa"
# From here on every tool's temporary files and home-folder files (lintian's, Mesa's caches) go
# into WORK.
export TMPDIR=$work/tmp HOME=$work/home XDG_CACHE_HOME=$work/home/.cache

# 1. The packages, from a clean clone.
start=$(date +%s)
(cd "$work/first/lumisa" && run build.log dpkg-buildpackage -us -uc)
deb=$(ls "$work"/first/lumisa_*_*.deb)
data_deb=$(ls "$work"/first/lumisa-data_*_all.deb)
step "built $(cd "$work/first" && ls ./*.dsc ./*.deb | sed 's|^\./||' | tr '\n' ' ')in $(($(date +%s) - start)) s"

# 2. What the build read of the system: every header (the compiler's dependency files) and every
# program and library CMake found (its cache) is in a package that Build-Depends names, or that one
# of them, build-essential or an essential package needs. A package missing there fails the build
# where only the Build-Depends are installed (a build daemon's).
build_dir=$(ls -d "$work"/first/lumisa/obj-*)
{
  find "$build_dir" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep '^/usr/'
  sed -n 's|^[A-Za-z0-9_]*:FILEPATH=\(/usr/.*\)$|\1|p' "$build_dir/CMakeCache.txt"
} | sort -u | xargs -r realpath -e 2>/dev/null | sort -u >"$work/logs/build-inputs.txt"
python3 - "$work/first/lumisa/debian/control" "$work/logs/build-inputs.txt" \
  >"$work/logs/build-depends.log" 2>&1 <<'PY' || fail "the build reads more than its Build-Depends" "$work/logs/build-depends.log"
import re, subprocess, sys

control, inputs = sys.argv[1], sys.argv[2]
source = open(control, encoding="utf-8").read().split("\n\n")[0]
declared = re.search(r"^Build-Depends:(.*?)(?=^\S|\Z)", source, re.S | re.M).group(1)
names = lambda field: [re.split(r"[\s(\[:]", alt.strip())[0]
                       for dep in field.split(",") for alt in dep.split("|") if alt.strip()]

status = subprocess.run(["dpkg-query", "-W", "-f",
                         "${Package}\t${Status}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n"],
                        capture_output=True, text=True, check=True).stdout
depends, provided_by, essential = {}, {}, []
for line in status.splitlines():
    package, state, is_essential, provides, needs = line.split("\t")
    if not state.endswith(" installed"):
        continue
    depends[package] = names(needs)
    for virtual in names(provides):
        provided_by.setdefault(virtual, []).append(package)
    if is_essential == "yes":
        essential.append(package)

# Every installed package the declared ones need, through every alternative installed.
allowed, todo = set(), names(declared) + ["build-essential"] + essential
while todo:
    name = todo.pop()
    for package in ([name] if name in depends else []) + provided_by.get(name, []):
        if package not in allowed:
            allowed.add(package)
            todo.extend(depends[package])

files = [f for f in open(inputs).read().split("\n") if f]
owners = subprocess.run(["dpkg-query", "-S"] + files, capture_output=True, text=True).stdout
undeclared = {}
for line in owners.splitlines():
    packages, path = line.split(": ", 1)
    if "diversion" in packages:
        continue
    found = [p.split(":")[0] for p in packages.split(", ")]
    if not any(p in allowed for p in found):
        undeclared.setdefault(found[0], path)
for package, path in sorted(undeclared.items()):
    print(f"{package} is not in Build-Depends; the build reads {path}")
print(f"{len(files)} files read, from {len(allowed)} packages allowed")
sys.exit(1 if undeclared else 0)
PY
# The build packages that scripts/setup.sh installs: every library's -dev is declared.
declared=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$work/first/lumisa/debian/control" |
  grep -o '[a-z0-9][a-z0-9.+-]*-dev\b' | sort -u)
for dev in $(sed -n '/^packages=(/,/^)/p' scripts/setup.sh | grep -v '^ *#' |
  grep -o '[a-z0-9][a-z0-9.+-]*-dev\b' | sort -u); do
  grep -qx "$dev" <<<"$declared" ||
    fail "scripts/setup.sh installs $dev for the build; debian/control's Build-Depends lacks it"
done
step "Build-Depends: the build reads nothing else ($(tail -n 1 "$work/logs/build-depends.log"))"

# 3. lintian, on the source and the binaries: no error, no warning (informational tags are only
# shown).
# Lintian leaves the files of its index of ELF objects in the temporary folder: they go with a
# temporary folder of its own.
mkdir -p "$work/tmp-lintian"
TMPDIR=$work/tmp-lintian run lintian.log lintian --fail-on error,warning --tag-display-limit 0 \
  "$work"/first/*.changes
rm -rf "$work/tmp-lintian"
step "lintian: no error or warning on $(grep -c '' <(cd "$work/first" && ls ./*.dsc ./*.deb)) packages"

# 4. The pack is in lumisa-data (Architecture: all), which lumisa needs at its own version; no
# file of the pack is in lumisa.
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "lumisa-data is not Architecture: all"
grep -Fq "lumisa-data (= $version)" <<<"$depends" ||
  fail "lumisa does not depend on lumisa-data (= $version): $depends"
dpkg-deb -c "$data_deb" >"$work/logs/lumisa-data.contents"
dpkg-deb -c "$deb" >"$work/logs/lumisa.contents"
grep -q '/usr/share/lumisa/pack/manifest.json$' "$work/logs/lumisa-data.contents" ||
  fail "lumisa-data has no pack" "$work/logs/lumisa-data.contents"
if grep -q '/usr/share/lumisa/' "$work/logs/lumisa.contents"; then
  fail "lumisa holds files of the pack" "$work/logs/lumisa.contents"
fi
step "split: the pack in $(basename "$data_deb") ($(dpkg-deb -f "$data_deb" Installed-Size) KiB)," \
  "the program in $(basename "$deb") ($(dpkg-deb -f "$deb" Installed-Size) KiB)"

# 5. Every library the program opens on use (the build lists them), by the package that holds it
# on this machine: Pango, without which no word is drawn, in Depends; the others, whose features
# turn off without them, in Recommends and not in Depends, with the certificates and xdg-open.
has() { grep -Eq "(^|, )$1( |,|$)" <<<"$2"; }
while read -r soname; do
  [ -n "$soname" ] || continue
  file=$(ldconfig -p | awk -v n="$soname" '$1 == n && f == "" { f = $NF } END { print f }')
  [ -n "$file" ] || fail "$soname, which the program opens, is not installed here"
  owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null | head -n 1 | cut -d: -f1) ||
    owner=$(dpkg -S "$file" | head -n 1 | cut -d: -f1)
  case $soname in
    libpangocairo-*)
      has "$owner" "$depends" || fail "Depends lacks $owner, which holds $soname: $depends" ;;
    *)
      has "$owner" "$recommends" || fail "Recommends lacks $owner, which holds $soname: $recommends"
      if has "$owner" "$depends"; then fail "$owner, which holds $soname, is in Depends"; fi ;;
  esac
done <"$build_dir/libraries-opened-on-use.txt"
for owner in ca-certificates xdg-utils; do
  has "$owner" "$recommends" || fail "Recommends lacks $owner: $recommends"
  if has "$owner" "$depends"; then fail "$owner is in Depends"; fi
done
step "Depends: $depends"
step "Recommends: $recommends"

# 6. The same program from a second clone in another folder, built the way the package builds it.
(cd "$work/second/in/another/folder/lumisa" &&
  run second-configure.log debian/rules override_dh_auto_configure &&
  run second-build.log dh_auto_build -- lumisa)
second=$(ls "$work"/second/in/another/folder/lumisa/obj-*/app/lumisa)
cmp -s "$build_dir/app/lumisa" "$second" ||
  fail "two builds in two folders differ: $build_dir/app/lumisa and $second"
if grep -aq -e "$work" "$second"; then fail "the program holds a folder of its build: $work"; fi
step "reproducible: the second build's program is the same, byte for byte"

# 7. Unpacked into a folder of its own, as dpkg would lay it out, the program runs on the pack
# beside it (the machine's own data folders are not searched). Under Xvfb the recommended
# libraries are hidden (a file of each name that is no library, first on LD_LIBRARY_PATH): the
# Depends alone start it.
unpacked=$work/unpacked
dpkg-deb -x "$data_deb" "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
lumisa=$unpacked/usr/bin/lumisa
hidden=$work/hidden && mkdir -p "$hidden"
grep -v '^libpangocairo-' "$build_dir/libraries-opened-on-use.txt" | while read -r soname; do
  [ -z "$soname" ] || echo "not a library" >"$hidden/$soname"
done
printf 'wait 2\ntap button_Start\nwait 6\nscreenshot %s\nwait 1\n' "$HOME/index.png" \
  >"$HOME/index.lumisa"
export XDG_DATA_DIRS=$unpacked/usr/share XDG_DATA_HOME=$HOME/data
run version.log "$lumisa" --version
grep -q "^lumisa ${version%%-*}$" "$work/logs/version.log" ||
  fail "the unpacked program is not of version $version" "$work/logs/version.log"
run headless.log "$lumisa" --headless --script "$HOME/index.lumisa" --trace -
grep -q " enter IndexScreen index$" "$work/logs/headless.log" ||
  fail "the unpacked program did not reach the index headless" "$work/logs/headless.log"
LD_LIBRARY_PATH=$hidden SDL_AUDIODRIVER=dummy run xvfb.log xvfb-run -a \
  -s "-screen 0 850x480x24 -nolisten tcp" \
  "$lumisa" --windowed --software-renderer --script "$HOME/index.lumisa" --trace -
grep -q " enter IndexScreen index$" "$work/logs/xvfb.log" ||
  fail "the unpacked program did not reach the index under Xvfb" "$work/logs/xvfb.log"
mean=$(convert "$HOME/index.png" -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.1) }' ||
  fail "the index drawn under Xvfb is dark (mean $mean): $HOME/index.png"
step "unpacked: runs headless, and under Xvfb without $(ls "$hidden" | tr '\n' ' ')(index drawn, mean level $mean)"

# 8. The AppStream metainfo as packaged: valid, pedantic, with no network; its screenshots are the
# pictures of packaging/screenshots/ at the size it gives.
metainfo=$(ls "$unpacked"/usr/share/metainfo/*.metainfo.xml)
run appstream.log appstreamcli validate --pedantic --no-net "$metainfo"
if grep -Eq '^[EWIP]: ' "$work/logs/appstream.log"; then
  fail "appstreamcli validate --pedantic finds fault with the metainfo" "$work/logs/appstream.log"
fi
shots=0
while read -r width height name; do
  png=$root/packaging/screenshots/$name
  [ -f "$png" ] || fail "the metainfo shows $name, which packaging/screenshots/ lacks"
  size=$(identify -format '%w %h' "$png")
  [ "$size" = "$width $height" ] || fail "$name is $size, the metainfo says $width $height"
  shots=$((shots + 1))
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$shots" -gt 0 ] || fail "the metainfo shows no screenshot"
step "metainfo: valid (pedantic), $shots screenshots from packaging/screenshots/"

# Nothing was left in the temporary folder; the bulky trees go, the packages and logs stay.
left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 | head -n 5)
[ -z "$left" ] || fail "left in the temporary folder: $left"
rm -rf "$work/tmp" "$work/unpacked" "$work/hidden" "$work/second"

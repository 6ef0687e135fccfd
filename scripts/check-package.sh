#!/usr/bin/env bash
# Builds the Debian package from a clean clone of the commit checked out (not the working tree's
# changes), and checks it as a distribution would: lintian has no error or warning; its Depends
# name every library the program opens on use; a second build of the program in another folder
# gives the same bytes; it installs, runs headless and under Xvfb, and removes cleanly. Needs root
# (dpkg -i) and the test packages (scripts/setup.sh --tests). One line per step; a failing step
# shows its log.
#   bash scripts/check-package.sh [WORK]   (default: build-package in the repository)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(realpath -m "${1:-$root/build-package}")
jobs=${PACKAGE_JOBS:-$(nproc)}
export DEB_BUILD_OPTIONS="parallel=$jobs"
rm -rf "$work" && mkdir -p "$work/logs"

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

if [ "$(id -u)" -ne 0 ]; then
  echo "package: needs root to install the package (dpkg -i)" >&2
  exit 1
fi
# A package of this name already installed would be replaced and then removed.
if dpkg-query -W -f='${Status}' lumisa 2>/dev/null | grep -q "install ok installed"; then
  echo "package: lumisa is installed on this machine already; remove it first (dpkg -r lumisa)" >&2
  exit 1
fi

# 1. The package, from a clean clone.
git clone -q --no-local "$root" "$work/first/lumisa"
start=$(date +%s)
(cd "$work/first/lumisa" && run build.log dpkg-buildpackage -us -uc -b)
deb=$(ls "$work"/first/lumisa_*_*.deb)
step "built $(basename "$deb") in $(($(date +%s) - start)) s"

# 2. lintian: no error, no warning (informational tags are only shown).
run lintian.log lintian --fail-on error,warning --no-tag-display-limit "$work"/first/*.changes
step "lintian: no error or warning"

# 3. Every library the program opens on use (the build lists them) is in Depends, by the package
# that holds it on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
build_dir=$(ls -d "$work"/first/lumisa/obj-*)
while read -r soname; do
  [ -n "$soname" ] || continue
  file=$(ldconfig -p | awk -v n="$soname" '$1 == n { print $NF; exit }')
  [ -n "$file" ] || fail "$soname, which the program opens, is not installed here"
  owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null | head -n 1 | cut -d: -f1) ||
    owner=$(dpkg -S "$file" | head -n 1 | cut -d: -f1)
  grep -Eq "(^|, )$owner( |,|$)" <<<"$depends" ||
    fail "Depends lacks $owner, which holds $soname (opened on use): $depends"
done <"$build_dir/libraries-opened-on-use.txt"
step "Depends: $depends"

# 4. The same program from a second clone in another folder, built the way the package builds it.
git clone -q --no-local "$root" "$work/second/in/another/folder/lumisa"
(cd "$work/second/in/another/folder/lumisa" &&
  run second-configure.log debian/rules override_dh_auto_configure &&
  run second-build.log dh_auto_build -- lumisa)
second=$(ls "$work"/second/in/another/folder/lumisa/obj-*/app/lumisa)
cmp -s "$build_dir/app/lumisa" "$second" ||
  fail "two builds in two folders differ: $build_dir/app/lumisa and $second"
if grep -aq -e "$work" "$second"; then fail "the program holds a folder of its build: $work"; fi
step "reproducible: the second build's program is the same, byte for byte"

# 5. Installed, run, removed. The run's home and data are in a folder of their own.
run install.log dpkg -i "$deb"
trap 'dpkg -r lumisa >/dev/null 2>&1 || true' EXIT
home=$work/home && mkdir -p "$home"
printf 'wait 2\ntap button_Start\nwait 6\nscreenshot %s\nwait 1\n' "$home/index.png" \
  >"$home/index.lumisa"
HOME=$home run version.log /usr/bin/lumisa --version
HOME=$home run headless.log /usr/bin/lumisa --headless --script "$home/index.lumisa" --trace -
grep -q " enter IndexScreen index$" "$work/logs/headless.log" ||
  fail "the installed program did not reach the index headless" "$work/logs/headless.log"
HOME=$home SDL_AUDIODRIVER=dummy run xvfb.log xvfb-run -a -s "-screen 0 850x480x24 -nolisten tcp" \
  /usr/bin/lumisa --windowed --software-renderer --script "$home/index.lumisa" --trace -
grep -q " enter IndexScreen index$" "$work/logs/xvfb.log" ||
  fail "the installed program did not reach the index under Xvfb" "$work/logs/xvfb.log"
mean=$(convert "$home/index.png" -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.1) }' ||
  fail "the index drawn under Xvfb is dark (mean $mean): $home/index.png"
step "installed: runs headless and under Xvfb (index drawn, mean level $mean)"

files=$(dpkg -L lumisa | grep -v '^/\.$')
run remove.log dpkg -r lumisa
trap - EXIT
left=""
while read -r f; do
  # Folders shared with other packages (/usr/bin, /usr/share/man/man1...) stay.
  if [ -e "$f" ] && [ ! -d "$f" ]; then left+=" $f"; fi
done <<<"$files"
[ -z "$left" ] || fail "dpkg -r left files behind:$left"
[ ! -e /usr/share/lumisa ] || fail "dpkg -r left /usr/share/lumisa behind"
step "removed: nothing of it is left"

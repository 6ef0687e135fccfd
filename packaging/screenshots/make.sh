#!/usr/bin/env bash
# Makes the metainfo's screenshots again, by the app's own scripted run on the real backend
# (offscreen, the software renderer: the same pictures on every machine), into this folder.
#   bash packaging/screenshots/make.sh [LUMISA [PACK]]   (default: the program and pack of build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lumisa=$(realpath "${1:-$here/../../build/app/lumisa}")
pack=$(realpath "${2:-$here/../../build/pack}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|@OUT@|$work|g" "$here/make.lumisa" >"$work/make.lumisa"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$lumisa" --software-renderer --seed 1 --lang en \
  --assets "$pack" --data-dir "$work/data" --script "$work/make.lumisa" --trace "$work/trace"
grep -q " enter SurahScreen " "$work/trace" || {
  echo "make.sh: the run did not reach the surah screen" >&2
  exit 1
}
for shot in title index verse; do
  cp "$work/$shot.png" "$here/$shot.png"
  echo "$here/$shot.png: $(identify -format '%wx%h' "$here/$shot.png" 2>/dev/null || echo written)"
done

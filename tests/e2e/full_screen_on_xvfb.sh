#!/usr/bin/env bash
# full_screen_on_xvfb.sh LUMISA PACK WORK
# Full screen on a 1280 x 720 X display with no window manager, where nothing grants the
# full-screen request: the window must still cover the display, the whole stage must be drawn in
# it (scale 1.5, bars of 2.5 pixels left and right), and the window must carry the app's icon.
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool xprop import convert awk; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
  done
  exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash "$0" --inside "$@"
fi
lumisa=$2 pack=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
printf 'wait-ms 30000\n' >"$work/long.lumisa"

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$lumisa" --script "$work/long.lumisa" --assets "$pack" \
  --data-dir "$work/store" --software-renderer >"$work/out" 2>"$work/err" &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT

fail() {
  echo "FAILED: $*"
  echo "--- lumisa's standard error:"
  cat "$work/err"
  exit 1
}

# The brightest channel at a point of the display, 0 to 1.
level() { convert "$work/root.png" -format "%[fx:max(max(p{$1}.r,p{$1}.g),p{$1}.b)]" info:; }
bright() { awk -v v="$1" 'BEGIN { exit !(v > 0.2) }'; }
# What is wrong with the display now; nothing once the window is set up and drawn.
fault() {
  local window geometry icon p
  # Looked for each time: SDL may make the window again when it sets up the renderer.
  window=$(xdotool search --onlyvisible --name '^Lumisa$' 2>/dev/null | tail -n 1)
  [ -n "$window" ] || { echo "no window is shown"; return; }
  geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/ *Geometry: //p')
  [ "$geometry" = 1280x720 ] || { echo "the window is $geometry, not the display's 1280x720"; return; }
  icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | head -n 2 | tr -d '\n\t')
  [[ "$icon" == *"Icon (64 x 64)"* ]] || { echo "the window has no 64 x 64 icon: $icon"; return; }
  import -window root "$work/root.png"
  for p in 4,4 1275,4 4,715 1275,715; do
    bright "$(level "$p")" || { echo "the stage's corner near $p is not drawn"; return; }
  done
  for p in 0,360 1,360 1278,360 1279,360; do
    if bright "$(level "$p")"; then echo "the bar at $p is drawn over"; return; fi
  done
}
# The window is shown before it has its icon and its first frame: look for up to ten seconds.
for _ in $(seq 1 50); do
  kill -0 "$app" 2>/dev/null || fail "lumisa ended early"
  problem=$(fault)
  [ -z "$problem" ] && break
  sleep 0.2
done
[ -z "$problem" ] || fail "$problem (see $work/root.png)"
echo "full screen: the window covers the display, the stage fits, the icon is set"

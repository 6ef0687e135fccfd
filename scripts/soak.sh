#!/usr/bin/env bash
# The long whole-app soak: random events over every screen through the scripted mode, with fixed
# seeds, on the sanitizer build when there is one (run scripts/test.sh first), headless.
#   bash scripts/soak.sh [EVENTS_PER_SEED] [FIRST..LAST]     (default: 50000 events, seeds 1..20)
# On the real backend (no display or sound card needed):
#   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk build/tools/soak/lumisa_soak \
#     --assets build/pack --seeds 1 --events 100000 --real
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-50000}
seeds=${2:-1..20}
soak=build-asan/tools/soak/lumisa_soak
[ -x "$soak" ] || soak=build/tools/soak/lumisa_soak
if [ ! -x "$soak" ]; then
  echo "soak: build first (bash scripts/test.sh)" >&2
  exit 1
fi
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$soak" --assets build/pack --seeds "$seeds" --events "$events" --ads test

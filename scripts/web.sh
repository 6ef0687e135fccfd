#!/usr/bin/env bash
# Builds Lumisa with Debian's emscripten into build-web/:
#   bash scripts/web.sh headless   # the headless program for node: build-web/app/lumisa-node
#   bash scripts/web.sh            # both that and the browser build: build-web/site/
# The browser build preloads the native build's asset pack (build it first) or LUMISA_WEB_PACK.
# Extra arguments after the first go to cmake --build (for instance -j2).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
shift || true
case "$what" in
  headless) targets=(--target lumisa) ;;
  all) targets=() ;;
  *)
    echo "usage: bash scripts/web.sh [headless|all] [cmake --build options]" >&2
    exit 2
    ;;
esac
# em++ runs its JavaScript tools with node, which finds Debian's packaged modules only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The pack preloaded into the page: LUMISA_WEB_PACK, else the native build's (build/).
pack=${LUMISA_WEB_PACK:-}
if [ -z "$pack" ]; then
  pack=$(sed -n 's/^LUMISA_PREBUILT_PACK:PATH=//p' build/CMakeCache.txt 2>/dev/null || true)
  pack=${pack:-$PWD/build/pack}
fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON \
  -DLUMISA_PREBUILT_PACK="$pack" >/dev/null
cmake --build build-web -j"${LUMISA_JOBS:-$(nproc)}" "${targets[@]}" "$@"

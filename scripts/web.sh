#!/usr/bin/env bash
# Builds Lumisa with Debian's emscripten into build-web/:
#   bash scripts/web.sh headless   # the headless program for node: build-web/app/lumisa-node
#   bash scripts/web.sh            # both that and the browser build: build-web/site/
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
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON \
  -DLUMISA_PREBUILT_PACK="${LUMISA_WEB_PACK:-$PWD/build/pack}" >/dev/null
cmake --build build-web -j"${LUMISA_JOBS:-$(nproc)}" "${targets[@]}" "$@"

#!/usr/bin/env bash
# Sets up (the packages the app and the README's commands need, xvfb-run among them), builds and
# runs the app: only the program and its asset pack, not the tests, benchmarks or contact sheet
# (scripts/test.sh builds those). Extra arguments go to the app (try --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
  # The browser build, served on 127.0.0.1 (the address is printed; LUMISA_WEB_PORT moves it).
  bash scripts/setup.sh --web
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON \
    -DLUMISA_BUILD_TESTS=OFF -DLUMISA_BUILD_BENCH=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target asset_pack
  bash scripts/web.sh all >/dev/null
  echo "The site is build-web/site/. Served below to this computer only: a tablet needs the folder"
  echo "on an HTTPS host (README.md, \"Putting the site on a tablet\")."
  exec node web/serve.js build-web/site "${LUMISA_WEB_PORT:-8850}"
fi
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON \
  -DLUMISA_BUILD_TESTS=OFF -DLUMISA_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target lumisa asset_pack
exec ./build/app/lumisa "$@"

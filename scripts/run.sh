#!/usr/bin/env bash
# Sets up, builds and runs the app. Extra arguments go to the app (try --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMISA_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/app/lumisa "$@"

#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then compiles an optimised Release build of the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
jobs=$(nproc)

# Formatting is part of the build's rules: every C++ file as the project's .clang-format has it.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}

# The headless program compiled to wasm: the journeys run it under node beside the native one.
bash scripts/web.sh headless >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMISA_WERROR=ON \
  -DLUMISA_BUILD_TESTS=ON -DLUMISA_BUILD_BENCH=ON -DLUMISA_WASM_LUMISA="$PWD/build-web/app/lumisa-node" \
  -DLUMISA_WEB_SITE_DIR="$PWD/build-web/site" >/dev/null
cmake --build build -j"$jobs"
# The browser build preloads the pack just built; its test drives chromium with node's packages.
bash scripts/web.sh all >/dev/null
(cd web && npm ci --no-audit --no-fund >/dev/null)
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

# The sanitizer build reuses the normal build's asset pack rather than building it again.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMISA_SANITIZE=ON -DLUMISA_WERROR=ON \
  -DLUMISA_BUILD_BENCH=OFF -DLUMISA_PREBUILT_PACK="$PWD/build/pack" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

# An optimised build, as a user or a distribution makes one: the programs still compile with
# warnings as errors (an -O3 build warns where the others do not).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON -DLUMISA_BUILD_TESTS=OFF \
  -DLUMISA_BUILD_BENCH=OFF -DLUMISA_PREBUILT_PACK="$PWD/build/pack" >/dev/null
cmake --build build-release -j"$jobs" --target lumisa lumisa_pack_builder lumisa_pack_lint

# Every fuzz target over its committed corpus, and two seconds of fuzzing each, as a regression
# check (long runs: scripts/fuzz.sh TARGET SECONDS).
bash scripts/fuzz.sh --regress 2

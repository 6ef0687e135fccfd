#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build (as a user or a distribution
# makes one: an -O3 build warns where the others do not), once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs the fuzz targets over their corpora, and (as root) builds
# and checks the Debian package.
# It prints a line per step and per folder of tests; whatever fails, in full. The whole output of
# each step is kept in its build folder (build.log, ctest.log).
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

say() { printf '%s\n' "$*"; }

# build DIR TARGETS...: builds quietly into DIR/build.log, which is shown when the build fails.
build() {
  local dir=$1 start=$SECONDS
  shift
  if ! cmake --build "$dir" -j"$jobs" "$@" >"$dir/build.log" 2>&1; then
    grep -E -A5 "error|Error" "$dir/build.log" | head -n 200
    say "$dir: the build FAILED (all of it: $dir/build.log)"
    exit 1
  fi
  say "$dir: built in $((SECONDS - start)) s"
}

# run_tests DIR [CTEST ARGS...]: every test of DIR, a line per folder of tests (passed, skipped,
# failed), then the whole output of each failed test.
run_tests() {
  local dir=$1 start=$SECONDS status=0
  shift
  ctest --test-dir "$dir" -N -V "$@" >"$dir/ctest-list.log" 2>&1
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600 "$@" >"$dir/ctest.log" 2>&1 ||
    status=$?
  # Test number and folder; test number and result.
  sed -nE "s|^([0-9]+): Working Directory: $PWD/$dir/?(.*)$|\\1 \\2|p" "$dir/ctest-list.log" \
    >"$dir/ctest-folders.txt"
  sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#([0-9]+): .*[ .](Passed|\*\*\*[A-Za-z ]+[a-z]) +[0-9.]+ sec.*$/\1 \2/p' \
    "$dir/ctest.log" >"$dir/ctest-results.txt"
  awk 'FNR == NR { folder[$1] = ($2 == "" ? "." : $2); next }
       { f = folder[$1]; if (!(f in seen)) { seen[f] = 1; order[++n] = f }
         if ($2 == "Passed") passed[f]++; else if ($2 ~ /Skipped|Not Run/) skipped[f]++;
         else failed[f]++ }
       END { for (i = 1; i <= n; i++) { f = order[i]
               line = sprintf("  %-28s %4d passed", f, passed[f])
               if (skipped[f]) line = line sprintf(", %d skipped", skipped[f])
               if (failed[f]) line = line sprintf(", %d FAILED", failed[f])
               print line } }' "$dir/ctest-folders.txt" "$dir/ctest-results.txt" | sort
  if [ "$status" -ne 0 ]; then
    # Each failed test's lines: from its result line to the next result line.
    awk '/^ *[0-9]+\/[0-9]+ +Test +#/ { show = ($0 !~ / Passed +[0-9.]+ sec/) }
         /^[0-9]+% tests passed/ { show = 1 }
         show' "$dir/ctest.log"
    say "$dir: tests FAILED (all of it: $dir/ctest.log)"
    exit 1
  fi
  say "$dir: $(grep -E '^[0-9]+% tests passed' "$dir/ctest.log") in $((SECONDS - start)) s"
}

# step NAME LOG COMMAND...: runs a step quietly into LOG, which is shown when it fails.
step() {
  local name=$1 log=$2 start=$SECONDS
  shift 2
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    tail -n 100 "$log"
    say "$name: FAILED (all of it: $log)"
    exit 1
  fi
  say "$name: done in $((SECONDS - start)) s"
}

# The headless program compiled to wasm: the journeys run it under node beside the native one.
step "wasm build" build-web/headless.log bash scripts/web.sh headless
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON \
  -DLUMISA_BUILD_TESTS=ON -DLUMISA_BUILD_BENCH=ON -DLUMISA_WASM_LUMISA="$PWD/build-web/app/lumisa-node" \
  -DLUMISA_WEB_SITE_DIR="$PWD/build-web/site" >/dev/null
build build
# The browser build preloads the pack just built; its test drives chromium with node's packages.
step "browser build" build-web/site.log bash scripts/web.sh all
step "browser test packages" build-web/npm.log bash -c "cd web && npm ci --no-audit --no-fund"
run_tests build

# The sanitizer build reuses the normal build's asset pack rather than building it again.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMISA_SANITIZE=ON -DLUMISA_WERROR=ON \
  -DLUMISA_BUILD_BENCH=OFF -DLUMISA_PREBUILT_PACK="$PWD/build/pack" >/dev/null
build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-asan

# Every fuzz target over its committed corpus, and two seconds of fuzzing each, as a regression
# check (long runs: scripts/fuzz.sh TARGET SECONDS).
bash scripts/fuzz.sh --regress 2

# The Debian package, built from a clean clone of this commit and installed: as root only (CI).
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/check-package.sh
else
  say "package: not checked (dpkg -i needs root; run bash scripts/check-package.sh as root)"
fi

#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build (as a user or a distribution
# makes one: an -O3 build warns where the others do not), once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs the fuzz targets over their corpora, and builds and checks
# the Debian package.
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

# The compiler cache, when there is one, inside the clone (build-cache/, never the home folder):
# a second run of this script, or a CI that keeps build-cache/, compiles only what changed. Its
# depend mode reads the compiler's own list of headers, so a first run with an empty cache costs
# next to nothing more. The package's builds stay out of it: the second build is there to show
# that compiling again in another folder gives the same program.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${CCACHE_DIR:-$PWD/build-cache/ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_DEPEND=1 CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}

say() { printf '%s\n' "$*"; }

# A long step is never silent: while it runs, a line every 30 s with how long it has taken and
# how far it is (what the command after the label prints: a build's last [NN%], ctest's count).
ticker=""
start_ticker() {
  local label=$1
  shift
  (
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    begun=$SECONDS
    while :; do
      sleep 30 &
      nap=$!
      wait "$nap"
      say "  $label: $("$@" 2>/dev/null || true) ($((SECONDS - begun)) s)"
    done
  ) &
  ticker=$!
}
stop_ticker() {
  if [ -n "$ticker" ]; then
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
    ticker=""
  fi
}
trap stop_ticker EXIT
# How far a CMake build is, from its log; how many of a ctest run's tests have finished.
build_progress() { grep -oE '^\[ *[0-9]+%\]' "$1" | tail -n 1 | tr -d '[ ]' | sed 's/$/ built/'; }
ctest_progress() {
  printf '%s of %s tests done' "$(grep -cE '^ *[0-9]+/[0-9]+ +Test +#' "$1")" \
    "$(grep -oE '^ *[0-9]+/[0-9]+ +Test +#' "$1" | head -n 1 | sed -E 's|.*/([0-9]+).*|\1|')"
}
still_running() { printf 'still running'; }
# The package's newest log, and how far its build is.
package_progress() {
  local log
  log=$(ls -t build-package/logs/*.log 2>/dev/null | head -n 1)
  if [ -n "$log" ]; then printf '%s, %s' "$(basename "$log")" "$(build_progress "$log")"; fi
}

# build DIR TARGETS...: builds quietly into DIR/build.log, which is shown when the build fails.
build() {
  local dir=$1 start=$SECONDS
  shift
  : >"$dir/build.log"
  start_ticker "$dir: building" build_progress "$dir/build.log"
  if ! cmake --build "$dir" -j"$jobs" "$@" >"$dir/build.log" 2>&1; then
    stop_ticker
    grep -E -A5 "error|Error" "$dir/build.log" | head -n 200
    say "$dir: the build FAILED (all of it: $dir/build.log)"
    exit 1
  fi
  stop_ticker
  say "$dir: built in $((SECONDS - start)) s"
}

# run_tests DIR [CTEST ARGS...]: every test of DIR, a line per folder of tests (passed, skipped,
# failed), then the whole output of each failed test.
run_tests() {
  local dir=$1 start=$SECONDS status=0
  shift
  ctest --test-dir "$dir" -N -V "$@" >"$dir/ctest-list.log" 2>&1
  : >"$dir/ctest.log"
  # A home and a temporary folder of the tests' own, inside the build: what a test, the app or a
  # browser keeps in a home folder (data, settings, caches) stays in the build and goes with it,
  # and what a test forgets to remove is named below.
  local home=$PWD/$dir/test-home scratch=$PWD/$dir/test-tmp
  rm -rf "$home" "$scratch" && mkdir -p "$home" "$scratch"
  start_ticker "$dir: testing" ctest_progress "$dir/ctest.log"
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
    XDG_CACHE_HOME=$home/.cache TMPDIR=$scratch ctest --test-dir "$dir" --output-on-failure \
    -j"$jobs" --timeout 600 "$@" >"$dir/ctest.log" 2>&1 || status=$?
  stop_ticker
  # Test number and folder; test number and result.
  # A test that runs outside the build (the browser test, in the sources) is named by its folder
  # there.
  sed -nE -e "s|^([0-9]+): Working Directory: $PWD/$dir/?(.*)$|\\1 \\2|p;t" \
    -e "s|^([0-9]+): Working Directory: $PWD/?(.*)$|\\1 sources/\\2|p" "$dir/ctest-list.log" \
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
  local left
  left=$(ls -A "$scratch")
  if [ -n "$left" ]; then
    say "$dir: the tests left $(wc -l <<<"$left") files or folders in their temporary folder:"
    sed 's/^/    /' <<<"$left" | head -n 20
  fi
  rm -rf "$scratch"
}

# step NAME LOG COMMAND...: runs a step quietly into LOG, which is shown when it fails.
step() {
  local name=$1 log=$2 start=$SECONDS
  shift 2
  mkdir -p "$(dirname "$log")"
  : >"$log"
  start_ticker "$name" "${progress:-still_running}" "$log"
  if ! "$@" >"$log" 2>&1; then
    stop_ticker
    tail -n 100 "$log"
    say "$name: FAILED (all of it: $log)"
    exit 1
  fi
  stop_ticker
  say "$name: done in $((SECONDS - start)) s"
}

# The headless program compiled to wasm: the journeys run it under node beside the native one.
progress=build_progress step "wasm build" build-web/headless.log bash scripts/web.sh headless
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMISA_WERROR=ON -DLUMISA_UNITY=ON "${launcher[@]}" \
  -DLUMISA_BUILD_TESTS=ON -DLUMISA_BUILD_BENCH=ON -DLUMISA_WASM_LUMISA="$PWD/build-web/app/lumisa-node" \
  -DLUMISA_WEB_SITE_DIR="$PWD/build-web/site" >/dev/null
build build
# The browser build preloads the pack just built; its test drives chromium with node's packages.
progress=build_progress step "browser build" build-web/site.log bash scripts/web.sh all
step "browser test packages" build-web/npm.log bash -c "cd web && npm ci --no-audit --no-fund"
run_tests build

# The sanitizer build reuses the normal build's asset pack rather than building it again.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMISA_SANITIZE=ON -DLUMISA_WERROR=ON \
  -DLUMISA_UNITY=ON "${launcher[@]}" -DLUMISA_BUILD_BENCH=OFF -DLUMISA_PREBUILT_PACK="$PWD/build/pack" >/dev/null
build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-asan

# Every fuzz target over its committed corpus, and two seconds of fuzzing each, as a regression
# check (long runs: scripts/fuzz.sh TARGET SECONDS).
start_ticker "fuzz" build_progress build-fuzz/build.log
if [ "${#launcher[@]}" -gt 0 ]; then
  CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache bash scripts/fuzz.sh --regress 2
else
  bash scripts/fuzz.sh --regress 2
fi
stop_ticker

# The Debian package, built from a clean clone of this commit and unpacked into a folder of its
# own (nothing is installed on the machine, so no root is needed).
start_ticker "package" package_progress
bash scripts/check-package.sh
stop_ticker

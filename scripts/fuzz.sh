#!/usr/bin/env bash
# Fuzz targets (fuzz/): builds them with clang's libFuzzer into build-fuzz, then
#   scripts/fuzz.sh TARGET SECONDS   fuzzes one target for that long (findings go to
#                                    build-fuzz/findings/TARGET, new inputs to build-fuzz/corpus)
#   scripts/fuzz.sh --regress [SECS] runs every target over its committed corpus (and SECS seconds,
#                                    default 2, of fuzzing from it): the check the tests run
#   scripts/fuzz.sh --list           names the targets
# FUZZ_JOBS (default 1) runs that many fuzzing processes; FUZZ_BUILD_JOBS (default 4) builds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${LUMISA_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (Debian: clang and libclang-rt-14-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMISA_FUZZ=ON \
  -DLUMISA_BUILD_TESTS=OFF -DLUMISA_BUILD_BENCH=OFF >/dev/null
# The build is long the first time: a line as each target is made, its whole output on failure.
echo "fuzz: building the targets in $build (clang, the sanitizers and libFuzzer)" >&2
start=$SECONDS
if ! cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target fuzz_targets 2>&1 |
  tee "$build/build.log" | sed -nu 's/.*Built target \([a-z_]*\)_fuzz$/fuzz: built \1/p' >&2; then
  grep -E -A5 "error|Error" "$build/build.log" | head -n 200 >&2
  echo "fuzz: the build FAILED (all of it: $build/build.log)" >&2
  exit 1
fi
echo "fuzz: targets built in $((SECONDS - start)) s" >&2

targets=()
for exe in "$build"/fuzz/*_fuzz; do
  name=$(basename "$exe")
  targets+=("${name%_fuzz}")
done

# The targets that read files write them to a scratch folder of their own: in memory where the
# machine has it, so that the store's fsync costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Leaks inside libraries we do not own (SDL_image on a failed decode, fontconfig) are listed in one
# file; a leak of ours still stops the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target's run: its committed corpus is read, never written; what is new goes to build-fuzz.
run_target() {
  local name=$1 seconds=$2
  shift 2
  local exe=$build/fuzz/${name}_fuzz
  if [ ! -x "$exe" ]; then
    echo "fuzz: no target $name (targets: ${targets[*]})" >&2
    return 2
  fi
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  "$exe" "$build/corpus/$name" "$root/fuzz/corpus/$name" -dict="$root/fuzz/$name.dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/findings/$name/" -print_final_stats=1 "$@"
}

case "${1:-}" in
  --list)
    printf '%s\n' "${targets[@]}"
    ;;
  --regress)
    seconds=${2:-2}
    mkdir -p "$build/logs"
    for name in "${targets[@]}"; do
      log=$build/logs/$name.log
      if ! run_target "$name" "$seconds" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "fuzz: $name found a fault (input in $build/findings/$name)" >&2
        exit 1
      fi
      echo "fuzz: $name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs"
    done
    ;;
  ""|-*)
    echo "usage: scripts/fuzz.sh TARGET SECONDS | --regress [SECONDS] | --list" >&2
    exit 2
    ;;
  *)
    name=$1
    seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS}
    jobs=${FUZZ_JOBS:-1}
    if [ "$jobs" -gt 1 ]; then
      run_target "$name" "$seconds" -fork="$jobs" -ignore_crashes=0
    else
      run_target "$name" "$seconds"
    fi
    ;;
esac

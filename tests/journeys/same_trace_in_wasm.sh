#!/usr/bin/env bash
# One journey through the wasm build under node: its traces must hold the expected lines (as
# journey_check checks the native program's) and be byte for byte the native program's.
#   same_trace_in_wasm.sh JOURNEY_CHECK NATIVE_LUMISA WASM_LUMISA PACK WORK SCRIPT EXPECT [...]
set -uo pipefail
check=$1 native=$2 wasm=$3 pack=$4 work=$5
shift 5
"$check" "$native" "$pack" "$work/native" "$@" || { echo "the native run fails already" >&2; exit 1; }
"$check" "$wasm" "$pack" "$work/wasm" "$@" || exit 1
status=0
for trace in "$work"/native/trace-*.txt; do
  if ! cmp -s "$trace" "$work/wasm/${trace##*/}"; then
    echo "the wasm trace differs from the native one:" >&2
    diff "$trace" "$work/wasm/${trace##*/}" | head -20 >&2
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Two real lumisa processes on one data folder, on the local disk: while the first runs (saving
# the strip's place again and again), a second launch says so and leaves with status 0, touching
# nothing; the first is killed at moments of the kernel's choosing, round after round, and the store
# it was writing always reads whole; once it is gone a launch runs as usual.
#   one_app_per_data_folder.sh LUMISA PACK WORK_DIR
set -euo pipefail
lumisa=$1 pack=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
data=$work/data

# The strip dragged to and fro: each release writes the store.
{
  printf 'wait 2\ntap button_Start\nwait 1\n'
  for _ in $(seq 5000); do
    printf 'press 100 255\nmove 100 255\nmove 100 255\nmove 100 255\nmove 100 255\n'
    printf 'move 490 255\nrelease 490 255\n'
    printf 'press 490 255\nmove 490 255\nmove 490 255\nmove 490 255\nmove 490 255\n'
    printf 'move 100 255\nrelease 100 255\n'
  done
} >"$work/writer.lumisa"
printf 'wait 2\ntap button_Start\nwait 1\n' >"$work/second.lumisa"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The first process, once it has written the store at least once (at most 60 s).
start_writer() {
  : >"$work/writer.trace"
  "$lumisa" --headless --script "$work/writer.lumisa" --data-dir "$data" --assets "$pack" \
    --trace "$work/writer.trace" 2>"$work/writer.err" &
  writer=$!
  for _ in $(seq 600); do
    grep -q 'store-write' "$work/writer.trace" && return 0
    kill -0 "$writer" 2>/dev/null || fail "the writer ended early: $(cat "$work/writer.err")"
    sleep 0.1
  done
  fail "the writer wrote nothing in 60 s"
}

store_is_whole() {
  local file=$data/repe3_.json
  [ -f "$file" ] || fail "round $1: no store file"
  grep -Eq '^  "BL_Quran": -?[0-9][0-9.e+-]*$' "$file" && [ "$(tail -n 1 "$file")" = "}" ] ||
    fail "round $1: the store was left broken: $(od -c "$file" | head -5)"
}

for round in 1 2 3 4 5 6; do
  start_writer
  if [ "$round" -le 2 ]; then
    status=0
    "$lumisa" --headless --script "$work/second.lumisa" --data-dir "$data" --assets "$pack" \
      --trace "$work/second.trace" 2>"$work/second.err" || status=$?
    [ "$status" -eq 0 ] || fail "the second launch ended with status $status"
    grep -q 'already running on the data folder' "$work/second.err" ||
      fail "the second launch did not say why it left: $(cat "$work/second.err")"
    [ ! -s "$work/second.trace" ] || fail "the second launch ran: $(head -3 "$work/second.trace")"
  fi
  sleep "0.0$((RANDOM % 10))"
  kill -KILL "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  store_is_whole "$round"
done

# The lock went with the killed process: a launch now runs.
"$lumisa" --headless --script "$work/second.lumisa" --data-dir "$data" --assets "$pack" \
  --trace "$work/second.trace" 2>"$work/second.err" || fail "the launch after the kills failed"
grep -q ' enter IndexScreen index' "$work/second.trace" ||
  fail "the launch after the kills did not run: $(cat "$work/second.err")"
! ls "$data"/*.tmp >/dev/null 2>&1 || fail "temporary files were left: $(ls "$data")"
echo "one app per data folder: 6 kill rounds, the store whole after each"

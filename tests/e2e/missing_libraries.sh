#!/usr/bin/env bash
# missing_libraries.sh LUMISA PACK LIBRARY_LIST WORK
# The real backend without each library it opens on use (hidden behind a file of its name that
# is no library, first on LD_LIBRARY_PATH), and with no home folder: the feature it serves turns
# off with one message and the app goes on, or, for text, the start stops with status 1.
set -euo pipefail
lumisa=$(realpath "$1") pack=$(realpath "$2") list=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
soname() { grep -m1 "$1" "$list"; }

failures=0
fail() {
  echo "FAILED: $1"
  echo "--- standard error:"
  cat "$work/err"
  failures=$((failures + 1))
}

# expect NAME STATUS LINES PATTERN: the run ended with STATUS and its standard error is exactly
# LINES lines, every one matching PATTERN (none when LINES is 0).
expect() {
  local name=$1 status=$2 lines=$3 pattern=$4 got
  got=$(wc -l <"$work/err")
  if [ "$run_status" != "$status" ]; then
    fail "$name: status $run_status, not $status"
  elif [ "$got" != "$lines" ]; then
    fail "$name: $got lines on standard error, not $lines"
  elif [ "$lines" != 0 ] && grep -qv -e "$pattern" "$work/err"; then
    fail "$name: standard error is not '$pattern'"
  else
    echo "ok: $name"
  fi
}

# hidden LIBRARY_PATTERN ARGS...: runs the app with that library hidden.
hidden() {
  local hide=$work/hide
  rm -rf "$hide" && mkdir -p "$hide"
  echo "not a library" >"$hide/$(soname "$1")"
  shift
  run_status=0
  LD_LIBRARY_PATH=$hide${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} "$lumisa" --assets "$pack" \
    --software-renderer --data-dir "$work/data" "$@" >"$work/out" 2>"$work/err" || run_status=$?
}

# The exit panel, whose six downloads start with the index.
cat >"$work/exit_panel.lumisa" <<'SCRIPT'
wait 2
tap button_Start
wait 6
key back
wait-ms 1500
tap button_No
wait 2
SCRIPT

hidden pangocairo --script "$work/exit_panel.lumisa"
expect "no Pango: the start stops, saying why" 1 1 \
  "^lumisa: cannot draw text: cannot load $(soname pangocairo): "

# Port 9 (discard) on loopback: nothing listens, so every download fails at once.
hidden curl --script "$work/exit_panel.lumisa" --promo-base http://127.0.0.1:9/
expect "no libcurl: downloads are off, said once" 0 1 \
  "^lumisa: downloads are off: cannot load $(soname curl): "

# Without SDL_image every PNG is still drawn; the first JPEG says once that it cannot be.
hidden SDL2_image --script "$work/exit_panel.lumisa" --promo-base http://127.0.0.1:9/
expect "no SDL_image: the PNG screens run as ever" 0 0 ""
if command -v python3 >/dev/null; then
  port=$((20000 + $$ % 20000))
  python3 -m http.server "$port" --bind 127.0.0.1 \
    --directory "$(dirname "$0")/../../assets/promo-sample" >/dev/null 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
  hidden SDL2_image --script "$work/exit_panel.lumisa" --promo-base "http://127.0.0.1:$port/"
  expect "no SDL_image: the downloaded JPEGs are not drawn, said once" 0 1 \
    "^lumisa: pictures other than PNG are not drawn: cannot load $(soname SDL2_image): "
fi

# No $HOME and no entry in the password database: said once, the run goes on, and nothing is
# written to the folder it was started in.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # The other user must reach the program, the pack and the folders: a build inside a folder only
  # its owner may enter (as mktemp -d makes) hides them, so they go to a folder anyone may enter.
  nohome=$(mktemp -d /tmp/lumisa-no-home.XXXXXX)
  trap 'kill "${server:-}" 2>/dev/null || true; rm -rf "$nohome"' EXIT
  chmod 755 "$nohome"
  cp "$lumisa" "$nohome/lumisa"
  cp -al "$pack" "$nohome/pack" 2>/dev/null || cp -r "$pack" "$nohome/pack"
  lumisa=$nohome/lumisa pack=$nohome/pack work=$nohome
  # The sanitizers' suppressions file too, when a sanitizer build names one.
  if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[1]}" "$nohome/lsan.supp"
    export LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/$nohome/lsan.supp}
  fi
  mkdir -p "$work/cwd" && chmod 777 "$work" "$work/cwd"
  cat >"$work/drag.lumisa" <<'SCRIPT'
wait 2
tap button_Start
wait 1
drag 100 255 490 255 5
wait 1
SCRIPT
  chmod 644 "$work/drag.lumisa"
  run_status=0
  (cd "$work/cwd" && setpriv --reuid=54321 --regid=54321 --clear-groups \
    env -u HOME -u XDG_DATA_HOME "$lumisa" --assets "$pack" --software-renderer \
    --script "$work/drag.lumisa") >"$work/out" 2>"$work/err" || run_status=$?
  expect "no home folder: said once, kept in memory" 0 1 "^lumisa: no home folder to save in; "
  if [ -n "$(ls -A "$work/cwd")" ]; then
    fail "no home folder: the store was written in the current folder: $(ls -A "$work/cwd")"
  fi
  # Nor does an import go to the current folder.
  run_status=0
  (cd "$work/cwd" && setpriv --reuid=54321 --regid=54321 --clear-groups env -u HOME \
    -u XDG_DATA_HOME "$lumisa" --import-recitations "$work/cwd" --reciter nobody) \
    >"$work/out" 2>"$work/err" || run_status=$?
  expect "no home folder: an import is refused, saying why" 1 1 \
    "^lumisa: import: no home folder to import into; give --data-dir DIR$"
  if [ -n "$(ls -A "$work/cwd")" ]; then
    fail "no home folder: the import wrote in the current folder: $(ls -A "$work/cwd")"
  fi
else
  echo "SKIPPED: the run without a home folder needs root and setpriv"
fi

[ "$failures" = 0 ]

#!/usr/bin/env bash
# Serves the sample promotion folder (assets/promo-sample) on 127.0.0.1 only, for a demonstration
# of the exit panel's promotion slots:
#
#   bash scripts/serve-promo.sh [PORT]      (default 8765)
#   ./build/app/lumisa --windowed --promo-base http://127.0.0.1:PORT/
set -euo pipefail

port=${1:-8765}
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((port < 1 || port > 65535)); then
  echo "serve-promo: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
folder="$root/assets/promo-sample"
echo "serving $folder on http://127.0.0.1:$port/"
echo "start the app with: --promo-base http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder"

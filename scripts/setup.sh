#!/usr/bin/env bash
# Installs, when missing, the Debian packages that the app and its asset pack need to build;
# with --tests, also what the tests, the benchmarks and the project's checks use.
#   bash scripts/setup.sh            # for scripts/run.sh
#   bash scripts/setup.sh --tests    # for scripts/test.sh
#   bash scripts/setup.sh --web      # for scripts/run.sh --web
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libcurl4-openssl-dev ca-certificates nlohmann-json3-dev
  libsndfile1-dev libvorbis-dev libpango1.0-dev libcairo2-dev librsvg2-dev librsvg2-bin
  libsoxr-dev libzip-dev
  fonts-hosny-amiri fonts-dejavu-core fontconfig
  xdg-utils
  # The README's run without a display (xvfb-run).
  xvfb xauth
  libpng-dev
)
test_packages=(
  git libgtest-dev googletest
  xdotool x11-utils imagemagick sox clang-format
  desktop-file-utils appstream groff-base
  # The fuzz regression run (scripts/fuzz.sh): clang with libFuzzer's runtime.
  clang libclang-rt-14-dev
  # The web build (scripts/web.sh), its tests under node and in a real browser.
  emscripten nodejs chromium
  # The Debian package and its checks (scripts/check-package.sh); the sample promotion server.
  debhelper lintian devscripts python3
  # The artwork script (tools/gen/make_pack_sources.py) measures the words it draws with it.
  pango1.0-tools
)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  --web) packages+=(emscripten nodejs) ;;
  *)
    echo "usage: bash scripts/setup.sh [--tests|--web]" >&2
    exit 2
    ;;
esac

# npm comes inside some builds of nodejs; Debian's own nodejs has it in a package of its own.
if [ "${1:-}" = --tests ] && ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

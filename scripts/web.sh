#!/usr/bin/env bash
# Builds VANTAR for the browser: the page (index.html, vantar.js, vantar.wasm,
# vantar.data, the game's data and font, and nats.js, the NATS client) into
# build-web/, and vantar-sim for node beside CMake's files in
# build-web/cmake/. Installs what is missing first, and builds the static
# WebAssembly libraries once (scripts/web_prefix.sh keeps them in a cache
# folder).
#
#   scripts/web.sh           build
#   scripts/web.sh --serve   build, then serve the page on http://127.0.0.1:8000/
#
#   VANTAR_WEB_DIR  the page's folder (default build-web/)
#   VANTAR_JOBS     parallel jobs (default: the number of processors)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
serve=0
case ${1:-} in
  --serve) serve=1 ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac
page=${VANTAR_WEB_DIR:-$repo/build-web}
jobs=${VANTAR_JOBS:-$(nproc)}
# Debian's emscripten finds its node modules there, whichever node runs it.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$repo/scripts/setup.sh"
prefix=$(VANTAR_JOBS=$jobs "$repo/scripts/web_prefix.sh")
# The page's NATS client, nats.ws, from npm at the version and the integrity
# web/package-lock.json pins, kept in the cache by the lock file's hash.
modules=${XDG_CACHE_HOME:-$HOME/.cache}/vantar/web-modules/$(sha256sum "$repo/web/package-lock.json" | cut -c1-16)
if [ ! -f "$modules/.complete" ]; then
  command -v npm >/dev/null || "$repo/scripts/setup.sh" npm
  echo "web: fetching nats.ws with npm into $modules" >&2
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$repo/web/package.json" "$repo/web/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --omit=optional --no-audit --no-fund --loglevel=error) >&2
  touch "$modules/.complete"
fi
emcmake cmake -S "$repo" -B "$page/cmake" -DCMAKE_BUILD_TYPE=Release -DVANTAR_PAGE_DIR="$page" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DVANTAR_NATS_WS="$modules/node_modules/nats.ws" >/dev/null
cmake --build "$page/cmake" -j "$jobs"
echo "web: the page is in $page (index.html, vantar.js, vantar.wasm, vantar.data, nats.js)"
if [ "$serve" -eq 1 ]; then
  echo "web: serving it until Ctrl-C at"
  exec python3 "$repo/web/serve.py" "$page" 8000
fi

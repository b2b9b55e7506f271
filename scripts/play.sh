#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the game.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/setup.sh"
"$repo/scripts/build.sh"
build=${VANTAR_BUILD_DIR:-$repo/build}
if [ ! -x "$build/vantar" ]; then
  echo "play: the game window is not built yet; vantar-sim is in $build" >&2
  exit 1
fi
# The game reads ./data/ from its working directory.
cd "$repo"
exec "$build/vantar"

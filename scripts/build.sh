#!/usr/bin/env bash
# Configures and builds into build/ (or $VANTAR_BUILD_DIR).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTAR_BUILD_DIR:-$repo/build}
cmake -S "$repo" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

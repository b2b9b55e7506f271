#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/setup.sh"
"$repo/scripts/build.sh"
build=${VANTAR_BUILD_DIR:-$repo/build}
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
"$repo/scripts/check.sh"

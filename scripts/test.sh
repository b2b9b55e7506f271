#!/usr/bin/env bash
# Sets up what is missing, builds (the browser build too, scripts/web.sh,
# and the Windows one, scripts/windows.sh), and runs every test: the ctest
# suite, the Windows build's under wine, then the hardening checks
# (sanitizer build, valgrind, fuzzing; scripts/check.sh).
# Arguments go to ctest and leave the hardening checks out:
#   scripts/test.sh -R Disk
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/setup.sh"
web=${VANTAR_WEB_DIR:-$repo/build-web}
VANTAR_WEB_DIR=$web "$repo/scripts/web.sh"
windows=${VANTAR_WINDOWS_DIR:-$repo/build-windows}
VANTAR_WINDOWS_DIR=$windows "$repo/scripts/windows.sh"
"$repo/scripts/build.sh" -DVANTAR_WEB_DIR="$web" -DVANTAR_WINDOWS_DIR="$windows"
build=${VANTAR_BUILD_DIR:-$repo/build}
(cd "$windows/cmake" && ctest --output-on-failure -j "$(nproc)" "$@")
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
[ $# -gt 0 ] && exit 0
"$repo/scripts/check.sh"
# Reached only when every test and check passed (set -e).
count=$(($(ctest -N | sed -n 's/^Total Tests: //p') + $(cd "$windows/cmake" && ctest -N | sed -n 's/^Total Tests: //p')))
echo "tests: $count passed, 0 failed"

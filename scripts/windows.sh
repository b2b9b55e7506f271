#!/usr/bin/env bash
# Builds VANTAR for 64-bit Windows with MinGW-w64: vantar.exe, vantar-sim.exe,
# tonebox.dll and the Windows tests into build-windows/cmake/, and from them
#   build-windows/vantar-VERSION-windows-x64.zip        the portable folder
#   build-windows/vantar-VERSION-windows-x64-setup.exe  the installer
# Installs what is missing first, and builds the Windows libraries once
# (scripts/windows_prefix.sh keeps them in a cache folder).
#
#   VANTAR_WINDOWS_DIR  the output folder (default build-windows/)
#   VANTAR_JOBS         parallel jobs (default: the number of processors)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${VANTAR_WINDOWS_DIR:-$repo/build-windows}
jobs=${VANTAR_JOBS:-$(nproc)}

"$repo/scripts/setup.sh"
prefix=$(VANTAR_JOBS=$jobs "$repo/scripts/windows_prefix.sh")
cmake -S "$repo" -B "$out/cmake" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DVANTAR_PACKAGE_DIR="$out" >/dev/null
cmake --build "$out/cmake" -j "$jobs"
echo "windows: the zip and the installer are in $out:"
ls "$out"/vantar-*-windows-x64.zip "$out"/vantar-*-windows-x64-setup.exe

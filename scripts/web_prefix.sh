#!/usr/bin/env bash
# Builds the static WebAssembly libraries the browser build links against
# (SDL2, freetype, SDL2_ttf, SDL2_mixer) from Debian's own source packages,
# the same versions the desktop build uses, into a cache folder keyed by
# those versions and the compiler's. A prefix already there is reused; the
# build runs only when it is missing. Prints the prefix's path last.
#
#   VANTAR_WEB_PREFIX  use this folder instead of the cache's
#   VANTAR_JOBS        parallel jobs (default: the number of processors)
#
# Emscripten's own "ports" of these libraries download from the internet,
# so they are not used; apt-get source fetches from the Debian mirror the
# machine already installs from.
set -euo pipefail
jobs=${VANTAR_JOBS:-$(nproc)}
libraries=(libsdl2 freetype libsdl2-ttf libsdl2-mixer)
# The binary package of each source package whose installed version we build.
declare -A installed_from=([libsdl2]=libsdl2-dev [freetype]=libfreetype-dev
  [libsdl2-ttf]=libsdl2-ttf-dev [libsdl2-mixer]=libsdl2-mixer-dev)

. "$(dirname "$0")/debian_sources.sh"

key=$(versions_key "emcc-$(emcc -dumpversion)" "${libraries[@]}")
open_prefix web-prefix "$key" "${VANTAR_WEB_PREFIX:-}"
unpack_sources "${libraries[@]}"

# One static library from its unpacked source package: configure with
# Emscripten's CMake wrapper, build, install.
build_library() {
  local name=$1 dirs
  shift
  dirs=("$work/$name"-[0-9]*/)
  local dir=${dirs[0]%/}
  [ -d "$dir" ] || { echo "web-prefix: no unpacked source of $name" >&2; return 1; }
  echo "web-prefix: ${dir##*/}" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; return 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1
}

build_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
build_library freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_library libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# The game's sounds are WAV files: every other codec stays out.
build_library libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

close_prefix web-prefix

#!/usr/bin/env bash
# Builds the 64-bit Windows libraries the Windows build links against (SDL2,
# SDL2_ttf with freetype inside, SDL2_mixer, libepoxy as DLLs; the NATS C
# client and GoogleTest static) with MinGW-w64 from Debian's own source packages,
# the same versions the desktop build uses, into a cache folder keyed by
# those versions and the compiler's. A prefix already there is reused; the
# build runs only when it is missing. Prints the prefix's path last.
#
#   VANTAR_WINDOWS_PREFIX  use this folder instead of the cache's
#   VANTAR_JOBS            parallel jobs (default: the number of processors)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANTAR_JOBS:-$(nproc)}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
libraries=(libsdl2 freetype libsdl2-ttf libsdl2-mixer libepoxy)
# The binary package of each source package whose installed version we build.
declare -A installed_from=([libsdl2]=libsdl2-dev [freetype]=libfreetype-dev
  [libsdl2-ttf]=libsdl2-ttf-dev [libsdl2-mixer]=libsdl2-mixer-dev [libepoxy]=libepoxy-dev
  [googletest]=googletest)

. "$(dirname "$0")/debian_sources.sh"

# The NATS C client of online play, from Debian's next release: the
# archive lists bookworm's nats.c 3.4.1-1 but serves none of its tarballs.
# Its .dsc is pinned here, its tarballs are checked against the .dsc.
nats_c_version=3.10.1-1
nats_c_dsc_sha256=b8f4720ace1b147aec0e5bdae419ca08b826419d2317cb667dc5d4cc6b3357bf

# Bump when the recipe below changes what a prefix holds.
key=$(versions_key "recipe3_mingw-$(x86_64-w64-mingw32-gcc-posix -dumpversion)" "${libraries[@]}" googletest)
key+=_nats.c-$nats_c_version
open_prefix windows-prefix "$key" "${VANTAR_WINDOWS_PREFIX:-}"
unpack_sources "${libraries[@]}"

fail() {
  tail -40 "$1" >&2
  return 1
}

# One library from its unpacked source package (or a source folder):
# configure with the MinGW-w64 toolchain, build, install into the prefix.
build_library() {
  local name=$1 dir=$2
  shift 2
  echo "windows-prefix: ${dir##*/}" >&2
  cmake -S "$dir" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    "$@" >"$work/$name.log" 2>&1 || fail "$work/$name.log"
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || fail "$work/$name.log"
  cmake --install "$work/build-$name" --strip >>"$work/$name.log" 2>&1 || fail "$work/$name.log"
}

unpacked() {
  local dirs=("$work/$1"-[0-9]*/)
  [ -d "${dirs[0]}" ] || { echo "windows-prefix: no unpacked source of $1" >&2; return 1; }
  echo "${dirs[0]%/}"
}

# SDL2 without the subsystems the game never uses: no haptic or sensor
# input, no battery state. The joystick (XInput, DirectInput, raw input,
# HID) stays: game pads come through its game controller interface.
build_library libsdl2 "$(unpacked libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL2_DISABLE_SDL2MAIN=ON
# freetype goes into SDL2_ttf.dll, the only library that uses it.
build_library freetype "$(unpacked freetype)" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_library libsdl2-ttf "$(unpacked libsdl2-ttf)" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# The game's sounds are WAV files: every other codec stays out.
build_library libsdl2-mixer "$(unpacked libsdl2-mixer)" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
# The tests' framework, from the sources Debian's googletest package ships.
build_library googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF

# nats.c, static (linked into the game), without TLS, streaming or
# examples; its Debian copyright goes with it, for the packages' licences.
fetch_nats_c() {
  local pool=http://deb.debian.org/debian/pool/main/n/nats.c dsc=nats.c_$nats_c_version.dsc file
  curl -fsSLO "$pool/$dsc" || return 1
  echo "$nats_c_dsc_sha256  $dsc" | sha256sum --quiet -c - || return 1
  for file in $(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \(nats\.c_.*\)$/\1/p' "$dsc"); do
    curl -fsSLO "$pool/$file" || return 1
  done
  # dpkg-source checks each tarball against the .dsc's checksums.
  dpkg-source --require-strong-checksums -x "$dsc" "$work/nats.c" || return 1
  install -D -m 644 "$work/nats.c/debian/copyright" "$prefix/share/doc/nats.c/copyright"
}
echo "windows-prefix: nats.c-$nats_c_version" >&2
fetch_nats_c >"$work/nats.c-fetch.log" 2>&1 || fail "$work/nats.c-fetch.log"
build_library nats.c "$work/nats.c" -DNATS_BUILD_WITH_TLS=OFF -DNATS_BUILD_STREAMING=OFF -DNATS_BUILD_EXAMPLES=OFF \
  -DNATS_BUILD_LIB_SHARED=OFF -DNATS_BUILD_LIB_STATIC=ON -DBUILD_TESTING=OFF

# libepoxy builds with meson: WGL only, no EGL or GLX, no tests.
echo "windows-prefix: $(basename "$(unpacked libepoxy)")" >&2
cat >"$work/mingw.cross" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkg-config = 'false'

[built-in options]
c_link_args = ['-static-libgcc']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
{
  meson setup "$work/build-epoxy" "$(unpacked libepoxy)" --cross-file "$work/mingw.cross" --prefix "$prefix" \
    --buildtype release --default-library shared -Dtests=false -Degl=no -Dglx=no -Dx11=false -Ddocs=false &&
    ninja -C "$work/build-epoxy" -j "$jobs" && meson install -C "$work/build-epoxy" --strip
} >"$work/libepoxy.log" 2>&1 || fail "$work/libepoxy.log"

close_prefix windows-prefix

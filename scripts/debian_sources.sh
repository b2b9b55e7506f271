# Sourced by the scripts that build libraries from Debian's own source
# packages (scripts/web_prefix.sh, scripts/windows_prefix.sh): the source
# packages of the versions installed here, fetched from the Debian mirror
# the machine already installs from and unpacked.
#
#   source_version LIBRARY        the installed version of a source package;
#                                 installed_from maps it to a binary package
#   ensure_deb_src LABEL          adds the deb-src entry apt-get source needs
#   unpack_sources LIBRARY...     into the working directory, one folder each
#   versions_key BASE LIBRARY...  BASE, then each source package's version
#   open_prefix LABEL KEY [DIR]   the prefix to build (DIR, else the cache's
#                                 folder for KEY) in $prefix: a whole one is
#                                 printed and the script ends; else, once
#                                 this script holds the prefix's lock (kept
#                                 to its end), it is emptied and a work
#                                 folder beside it, gone at exit, becomes
#                                 $work and the working directory
#   close_prefix LABEL            marks the prefix whole and prints it

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

source_version() {
  dpkg-query -W -f='${source:Version}' "${installed_from[$1]}"
}

# apt-get source needs a deb-src entry for the suite the machine installs from.
ensure_deb_src() {
  apt-get source --print-uris libsdl2 >/dev/null 2>&1 && return 0
  local suites
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
  echo "$1: adding Debian's source packages for $suites" >&2
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" "${suites%% *}" | as_root tee /etc/apt/sources.list.d/vantar-deb-src.sources >/dev/null
  as_root apt-get update -q >&2
}

# A mirror has been seen without a package's Debian tarball (libepoxy's):
# its original tarball, checked against the .dsc, is then unpacked alone.
unpack_sources() {
  local library dsc orig tarball version dir
  for library in "$@"; do
    apt-get source -qq --download-only "$library=$(source_version "$library")" >"apt-$library.log" 2>&1 || true
  done
  for dsc in ./*.dsc; do
    dpkg-source --no-check -x "$dsc" >/dev/null 2>&1 && continue
    orig=$(sed -n 's/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\.orig\.tar\.[a-z0-9]*\)$/\1  \2/p' "$dsc" | head -1)
    if [ -z "$orig" ] || ! echo "$orig" | sha256sum --quiet -c -; then
      cat apt-*.log >&2
      return 1
    fi
    tarball=${orig#*  }
    version=${tarball#*_}
    dir=${tarball%%_*}-${version%.orig.tar.*}
    rm -rf "$dir" && mkdir "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1
  done
}

versions_key() {
  local key=$1 library version
  shift
  for library in "$@"; do
    version=$(source_version "$library") || return 1
    key+=_$library-$version
  done
  echo "$key"
}

# The libraries install straight into the prefix (their CMake and pkg-config
# files name it, so it cannot be built elsewhere and moved); the marker
# written last tells a whole prefix from a broken-off one. One build of a
# prefix at a time, under a lock beside it: two runs at once (two clones, a
# developer's beside CI's) would empty each other's folder. Whoever waited
# finds the prefix whole.
open_prefix() {
  prefix=${3:-${XDG_CACHE_HOME:-$HOME/.cache}/vantar/$1/$2}
  if [ ! -f "$prefix/.complete" ]; then
    mkdir -p "${prefix%/*}"
    exec 8>"$prefix.lock"
    if ! flock -n 8; then
      echo "$1: waiting for another build of $prefix" >&2
      flock 8
    fi
  fi
  if [ -f "$prefix/.complete" ]; then
    echo "$1: reusing $prefix" >&2
    echo "$prefix"
    exit 0
  fi
  echo "$1: building $prefix" >&2
  prefix_started=$(date +%s)
  ensure_deb_src "$1"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  work=$(mktemp -d "${prefix%/*}/.work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

close_prefix() {
  touch "$prefix/.complete"
  echo "$1: built in $(($(date +%s) - prefix_started)) s" >&2
  echo "$prefix"
}

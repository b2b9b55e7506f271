# Sourced by the scripts that build libraries from Debian's own source
# packages (scripts/web_prefix.sh, scripts/windows_prefix.sh): the source
# packages of the versions installed here, fetched from the Debian mirror
# the machine already installs from and unpacked.
#
#   source_version LIBRARY        the installed version of a source package;
#                                 installed_from maps it to a binary package
#   ensure_deb_src LABEL          adds the deb-src entry apt-get source needs
#   unpack_sources LIBRARY...     into the working directory, one folder each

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

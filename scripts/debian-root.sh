#!/usr/bin/env bash
# A minimal Debian 12 root (debootstrap --variant=minbase bookworm, nothing
# else), for trying the game as a brand-new machine gets it.
#
#   debian-root.sh new DIR         DIR becomes a fresh copy of the cached root
#                                  (made on first use, from the mirror this
#                                  machine's apt sources name)
#   debian-root.sh run DIR CMD...  CMD as root inside DIR, with no display and
#                                  a bare environment (but for the network's
#                                  certificate authorities); /proc, /dev,
#                                  /dev/pts, /dev/shm, /sys and an empty /tmp
#                                  mounted
#
# The mounts of `run` live in a mount namespace of their own, so they go
# away with CMD however it ends (even killed), and the machine never sees
# them. Packages apt downloads inside are kept in the cache for the next
# root.
#
# Needs root.
#
#   VANTAR_ROOT_OWN_TMP  1: /tmp is the root's own folder, kept after CMD
#                        (a failed test's files stay there), not a tmpfs
#
# When no root can be had (not root, no debootstrap, no mirror reachable),
# it says why and exits with status 77.
#
#   VANTAR_ROOT_CACHE   where the root and the downloads are kept
#                       (default $XDG_CACHE_HOME/vantar/debian-root)
set -euo pipefail

cache=${VANTAR_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantar/debian-root}
pristine=$cache/bookworm-minbase
archives=$cache/apt-archives

cannot() {
  echo "debian-root: no Debian root here: $*" >&2
  exit 77
}

# The Debian archive this machine installs bookworm from: the first source,
# one-line or deb822, that names the bookworm suite itself.
mirror() {
  local found
  found=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" { for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $(i + 1) == "bookworm") { print $i; exit } }')
  if [ -z "$found" ]; then
    found=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
      /^[ \t]*$/ { if (uri != "" && suites ~ /(^| )bookworm( |$)/) { print uri; exit } uri = ""; suites = "" }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { $1 = ""; suites = $0 " " }
      END { if (uri != "" && suites ~ /(^| )bookworm( |$)/) print uri }' | head -n 1)
  fi
  echo "${found:-http://deb.debian.org/debian}"
}

make_pristine() {
  [ -d "$pristine" ] && return
  command -v debootstrap >/dev/null || cannot "debootstrap is not installed"
  local url partial=$pristine.partial
  # One debootstrap at a time; whoever waited finds the root made.
  mkdir -p "$cache"
  exec 9>"$cache/lock"
  flock 9
  [ -d "$pristine" ] && return
  url=$(mirror)
  echo "debian-root: debootstrap --variant=minbase bookworm from $url into $pristine" >&2
  rm -rf "$partial"
  if ! debootstrap --variant=minbase bookworm "$partial" "$url" >"$cache/debootstrap.log" 2>&1; then
    tail -n 5 "$cache/debootstrap.log" >&2
    rm -rf "$partial"
    cannot "debootstrap failed (log: $cache/debootstrap.log)"
  fi
  # A chroot must not start the services its packages bring.
  printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
  chmod 755 "$partial/usr/sbin/policy-rc.d"
  rm -f "$partial"/var/cache/apt/archives/*.deb
  mv "$partial" "$pristine"
}

# The packages apt downloaded in the root, into the cache.
keep_downloads() {
  local deb name part
  mkdir -p "$archives"
  for deb in "$1"/var/cache/apt/archives.own/*.deb; do
    [ -f "$deb" ] || continue
    name=${deb##*/}
    [ -e "$archives/$name" ] && continue
    # A name of its own for the copy: two roots may keep the same download.
    part=$(mktemp "$archives/.$name.XXXXXX")
    cp "$deb" "$part" && mv "$part" "$archives/$name"
  done
}

new() {
  local dir=$1
  make_pristine
  [ -d "$dir" ] && keep_downloads "$dir"
  rm -rf --one-file-system "$dir"
  mkdir -p "$(dirname "$dir")"
  cp -a "$pristine" "$dir"
}

# Runs in the private mount namespace that `run` makes.
inside() {
  local dir=$1
  shift
  # The root a mount point of its own, so that a root made inside this one
  # can make its own namespace in turn.
  mount --bind "$dir" "$dir"
  mount -t proc proc "$dir/proc"
  mount --bind /dev "$dir/dev"
  mount --bind /dev/pts "$dir/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
  mount -t sysfs sysfs "$dir/sys"
  if [ "${VANTAR_ROOT_OWN_TMP:-0}" != 1 ]; then
    mount -t tmpfs -o mode=1777 tmp "$dir/tmp"
  fi
  # apt's downloads: the cached ones seen through an overlay, new ones
  # written into the root's own folder, and copied to the cache at the next
  # run. Two roots never share apt's lock on the folder.
  keep_downloads "$dir"
  mkdir -p "$dir/var/cache/apt/archives.own" "$dir/var/cache/apt/archives.work"
  # Where the root's file system cannot hold an overlay's upper folder
  # (itself an overlay), apt downloads afresh.
  mount -t overlay -o "lowerdir=$archives,upperdir=$dir/var/cache/apt/archives.own,workdir=$dir/var/cache/apt/archives.work" \
    downloads "$dir/var/cache/apt/archives" 2>/dev/null || true
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  # The network's own certificate authorities, as a new machine on the same
  # network has them: where https is inspected on the way out (a company's
  # proxy), the registries' certificates are signed by an authority of the
  # network's, which npm (fetching the page's NATS client) must trust, and
  # a machine there names it to Node.js in NODE_EXTRA_CA_CERTS.
  local network=()
  if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    mkdir -p "$dir/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$dir/usr/local/share/ca-certificates/"
  fi
  if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
    mkdir -p "$dir/etc/ssl"
    cp -L "$NODE_EXTRA_CA_CERTS" "$dir/etc/ssl/network-authorities.pem"
    network+=(NODE_EXTRA_CA_CERTS=/etc/ssl/network-authorities.pem)
  fi
  exec chroot "$dir" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${network[@]}" "$@"
}

run() {
  local dir=$1
  shift
  [ -x "$dir/usr/bin/env" ] || { echo "debian-root: $dir is not a root made by 'new'" >&2; exit 2; }
  exec unshare --mount --propagation private -- "$0" inside "$(cd "$dir" && pwd)" "$@"
}

[ "$(id -u)" -eq 0 ] || cannot "needs root (this is $(id -un))"
unshare --mount --propagation private true 2>/dev/null || cannot "no mount namespace can be made here"
command=${1:-}
case "$command" in
  new) [ $# -eq 2 ] || { echo "usage: debian-root.sh new DIR" >&2; exit 2; }; new "$2" ;;
  run) [ $# -ge 3 ] || { echo "usage: debian-root.sh run DIR COMMAND..." >&2; exit 2; }; shift; run "$@" ;;
  inside) shift; inside "$@" ;;
  *) echo "usage: debian-root.sh new DIR | run DIR COMMAND..." >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# The resources a program carries, by type: vantar.exe its icon (3 and the
# group 14), version information (16) and manifest (24); vantar-sim.exe
# the manifest, which makes its file names UTF-8.
# Usage: resources_check.sh OBJDUMP PROGRAM TYPE... [-- PROGRAM TYPE...]
set -euo pipefail
objdump=$1
shift
failures=0
while [ $# -gt 0 ]; do
  program=$1
  shift
  types=$("$objdump" -p "$program" | sed -n '/The .rsrc Resource Directory/,$s/^0[0-9a-f][0-9a-f]   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p')
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    wanted=$(printf '%x' "$1")
    grep -qx "$wanted" <<<"$types" || { echo "FAIL: ${program##*/} has no resource of type $1"; failures=$((failures + 1)); }
    shift
  done
  [ $# -gt 0 ] && shift
done
[ "$failures" -eq 0 ] && echo "every program has its resources"
exit "$failures"

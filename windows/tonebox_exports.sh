#!/usr/bin/env bash
# tonebox.dll exports the seven entry points and nothing else (the .def
# file's table: no symbol of the C++ run-time linked into it).
# Usage: tonebox_exports.sh TONEBOX_DLL OBJDUMP
set -euo pipefail
exported=$("$2" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="DSend DSinit DSload DSloadL DSloopOPE DSplay DSver "
if [ "$exported" != "$expected" ]; then
  echo "FAIL: tonebox.dll exports '$exported', not '$expected'"
  exit 1
fi
echo "tonebox.dll exports exactly $expected"

#!/usr/bin/env bash
# Every DLL that a program or DLL of the zip imports is in the zip itself or
# is one Windows ships: the portable folder runs where it is unpacked.
# Usage: zip_imports.sh ZIP OBJDUMP
set -euo pipefail
zip=$1 objdump=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cmake -E tar xf "$zip")
folder=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d)
# The system DLLs of 64-bit Windows 10 and 11 the game and its libraries
# may use.
system="advapi32 bcrypt cfgmgr32 comdlg32 dinput8 dwmapi gdi32 hid imm32 kernel32 msvcrt ole32 oleaut32 opengl32
        setupapi shell32 shlwapi user32 uxtheme version winmm ws2_32"
shipped=$(cd "$folder" && ls | tr 'A-Z' 'a-z')
binaries=$(find "$folder" -maxdepth 1 -iname '*.exe' -o -maxdepth 1 -iname '*.dll')
[ -n "$binaries" ] || { echo "FAIL: no programs in $zip"; exit 1; }
for name in vantar.exe vantar-sim.exe tonebox.dll; do
  grep -qx "$name" <<<"$shipped" || { echo "FAIL: $name is not in the zip"; exit 1; }
done
failures=0
for binary in $binaries; do
  for dll in $("$objdump" -p "$binary" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
    if grep -qx "$dll" <<<"$shipped"; then continue; fi
    case " $(echo $system) " in *" ${dll%.dll} "*) continue ;; esac
    case $dll in api-ms-win-*) continue ;; esac
    echo "FAIL: ${binary##*/} imports $dll, which is neither in the zip nor part of Windows"
    failures=$((failures + 1))
  done
done
[ "$failures" -eq 0 ] && echo "every import of $(wc -w <<<"$binaries") programs and DLLs is in the zip or in Windows"
exit "$failures"

#!/usr/bin/env bash
# Makes the template wine prefix windows/wine_run.sh copies for each test:
# created once a run (wine's first start takes many seconds), with crash
# dialogs off and wine's menu builder, Mono and Gecko left out.
#   wine_template.sh FOLDER
set -euo pipefail
template=${1:?the template folder}
rm -rf "$template"
mkdir -p "$(dirname "$template")"
export WINEPREFIX=$template WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
wineserver -w
touch "$template/.complete"

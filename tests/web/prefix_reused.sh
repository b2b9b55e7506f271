#!/usr/bin/env bash
# The static WebAssembly prefix the browser build was made with is reused:
# scripts/web_prefix.sh answers with the same folder at once, building
# nothing. Usage: prefix_reused.sh WEB_PREFIX_SH WEB_CMAKE_CACHE
set -uo pipefail
script=$1 cache=$2
used=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$cache")
[ -n "$used" ] || { echo "FAIL: no prefix in $cache"; exit 1; }
marker=$used/.complete
before=$(stat -c %Y "$marker") || { echo "FAIL: $used is not a whole prefix"; exit 1; }
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
answer=$(VANTAR_WEB_PREFIX=$used timeout 60 "$script" 2>"$errors")
status=$?
if [ "$status" -ne 0 ] || [ "$answer" != "$used" ] || ! grep -q "reusing" "$errors" ||
   [ "$(stat -c %Y "$marker")" != "$before" ]; then
  echo "FAIL: status $status, answer '$answer' for '$used':"; cat "$errors"; exit 1
fi
echo "ok: $used reused"

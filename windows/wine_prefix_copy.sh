#!/usr/bin/env bash
# Copies the template wine prefix (windows/wine_template.sh) to a new
# prefix. Wine's own DLLs (most of its 700 MB) are never written, so they
# are hard links; everything a program may write is a real copy. Where the
# new prefix is on another file system than the template (a /tmp of its
# own), there are no hard links and the DLLs are copied too.
#   wine_prefix_copy.sh TEMPLATE PREFIX
set -euo pipefail
template=$1 prefix=$2
[ -f "$template/.complete" ] || { echo "wine_prefix_copy: no complete template at $template" >&2; exit 2; }
mkdir -p "$prefix/drive_c"
if ! cp -al "$template/drive_c/windows" "$prefix/drive_c/windows" 2>/dev/null; then
  rm -rf "$prefix/drive_c/windows"
  cp -a "$template/drive_c/windows" "$prefix/drive_c/windows"
fi
find "$prefix/drive_c/windows" -maxdepth 1 -type f -exec sh -c 'cp "$0" "$0.copy" && mv "$0.copy" "$0"' {} \;
shopt -s dotglob
for entry in "$template"/* "$template"/drive_c/*; do
  case ${entry#"$template"/} in drive_c | drive_c/windows) continue ;; esac
  cp -a "$entry" "$prefix/${entry#"$template"/}"
done
# The drive letters point into the new prefix, not the template.
ln -sfn ../drive_c "$prefix/dosdevices/c:"

#!/bin/sh
# Renders one frame of each phase into docs/*.png, without a window on
# screen. Usage: tools/screenshots.sh <build folder>   (from the repository root)
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$build/vantar-screenshot" "$work"
for picture in "$work"/*.ppm; do
  convert "$picture" "docs/$(basename "$picture" .ppm).png"
done

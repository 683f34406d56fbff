#!/usr/bin/env bash
# Renders the program's icon (kalevra-ilkogretim.svg) into the PNG sizes the
# desktop's icon theme uses, icons/<size>.png. Run after changing the SVG;
# the PNGs are kept in the tree so that no build needs an SVG renderer.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
mkdir -p "$here/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/kalevra-ilkogretim.svg" -o "$here/icons/$size.png"
done

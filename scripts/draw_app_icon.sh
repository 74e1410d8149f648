#!/usr/bin/env bash
# Draws the program's icon at the sizes the icon theme installs (packaging/icons/quillmere-SIZE.png)
# from its one drawing, packaging/icons/quillmere.svg. Run after changing the drawing; the PNG files
# are kept in the repository so that the build needs no SVG renderer (rsvg-convert is in librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quillmere.svg -o "quillmere-$size.png"
done

#!/usr/bin/env bash
# Makes the image fixtures of the graphics tests with ImageMagick from two
# pictures written here byte by byte. Run from this folder; the outputs are
# committed, so the tests do not need ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# pattern: 5 x 3, straight RGBA, the rows the tests expect (ImageTestData.h).
pam() { # <file> <width> <height> <bytes as hex>
    { printf 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' "$2" "$3"
      echo -n "$4" | xxd -r -p; } > "$1"
}
pam "$tmp/pattern.pam" 5 3 \
"ff0000ff 00ff00ff 0000ffff ffffffff 000000ff
 00000000 ff000080 808080ff ffff00ff 00ffffff
 ff00ffff 102030ff 00000000 c0c0c0ff 0080ffff"
# The same without partial alpha (for formats with a transparent colour).
pam "$tmp/binary.pam" 5 3 \
"ff0000ff 00ff00ff 0000ffff ffffffff 000000ff
 00000000 ff0000ff 808080ff ffff00ff 00ffffff
 ff00ffff 102030ff 00000000 c0c0c0ff 0080ffff"
# 16 x 16 in four flat 8 x 8 quadrants: red, green / blue, grey.
quadrants=""
for y in $(seq 0 15); do for x in $(seq 0 15); do
    if [ $y -lt 8 ]; then [ $x -lt 8 ] && c=ff0000ff || c=00ff00ff
    else [ $x -lt 8 ] && c=0000ffff || c=808080ff; fi
    quadrants+="$c"
done; done
pam "$tmp/quadrants.pam" 16 16 "$quadrants"

c="convert -quiet"
$c "$tmp/pattern.pam" pattern.png
$c "$tmp/pattern.pam" -alpha off png24:pattern-rgb.png
$c "$tmp/pattern.pam" -interlace PNG -depth 16 png64:pattern-16bit-interlaced.png
$c "$tmp/binary.pam" pattern.gif
$c "$tmp/quadrants.pam" -interlace GIF quadrants-interlaced.gif
$c "$tmp/pattern.pam" -alpha off bmp3:pattern-24.bmp
$c "$tmp/pattern.pam" -define bmp3:alpha=true bmp3:pattern-32.bmp
$c "$tmp/pattern.pam" bmp:pattern-v5.bmp
$c "$tmp/pattern.pam" -alpha off -define bmp:subtype=RGB565 bmp:pattern-565.bmp
$c "$tmp/pattern.pam" -alpha off -type palette bmp3:pattern-4.bmp
$c "$tmp/pattern.pam" -alpha off -type palette -compress RLE bmp3:pattern-rle8.bmp
$c "$tmp/pattern.pam" -alpha off -type palette bmp2:pattern-core.bmp
$c "$tmp/pattern.pam" -alpha off -monochrome bmp3:pattern-1.bmp
$c "$tmp/binary.pam" pattern.ico
$c "$tmp/quadrants.pam" -alpha off -quality 95 -sampling-factor 1x1 quadrants.jpg
$c "$tmp/quadrants.pam" -alpha off -quality 95 -sampling-factor 1x1 -interlace JPEG quadrants-progressive.jpg
$c "$tmp/quadrants.pam" -alpha off -colorspace Gray quadrants-gray.jpg
$c "$tmp/quadrants.pam" -alpha off -quality 95 -sampling-factor 1x1 -colorspace CMYK quadrants-cmyk.jpg

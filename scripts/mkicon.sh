#!/usr/bin/env bash
# Renders data/vorkell.svg at 16, 32 and 48 pixels and writes the pixels as
# x11/icondata.cc, the window icon built into the program: the program
# itself needs no SVG library.  Run it again after changing the picture and
# commit both.  Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail

cd "$(dirname "$0")/.."
for tool in rsvg-convert convert od; do
  command -v "$tool" >/dev/null 2>&1 || { echo "mkicon: $tool is missing" >&2; exit 1; }
done

out=x11/icondata.cc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

{
  echo "// Written by scripts/mkicon.sh from data/vorkell.svg: do not edit."
  echo "// Each picture is its width, its height, then one 0xAARRGGBB word a"
  echo "// pixel, rows from the top: the layout of _NET_WM_ICON."
  echo
  echo '#include "x11/icondata.h"'
  echo
  echo "const uint32_t vorkellIconData[] = {"
  for size in 16 32 48; do
    rsvg-convert -w "$size" -h "$size" -f png -o "$tmp/$size.png" data/vorkell.svg
    convert "$tmp/$size.png" -depth 8 "rgba:$tmp/$size.rgba"
    bytes=$(stat -c %s "$tmp/$size.rgba")
    [ "$bytes" -eq $((size * size * 4)) ] || { echo "mkicon: $size: $bytes bytes" >&2; exit 1; }
    echo "  // ${size}x${size}"
    echo "  $size, $size,"
    od -An -v -tu1 -w16 "$tmp/$size.rgba" | awk '{
      line = "  "
      for (i = 1; i + 3 <= NF; i += 4)
        line = line sprintf("0x%02x%02x%02x%02x, ", $(i + 3), $i, $(i + 1), $(i + 2))
      sub(/ $/, "", line)
      print line
    }'
  done
  echo "};"
  echo
  echo "const size_t vorkellIconWords = sizeof vorkellIconData / sizeof vorkellIconData[0];"
} >"$tmp/icondata.cc"
mv "$tmp/icondata.cc" "$out"
echo "mkicon: wrote $out" >&2

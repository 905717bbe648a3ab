#!/usr/bin/env bash
# How close Jpg2Gif's 256-colour GIFs come to their JPEGs, picture by picture: the PSNR of each
# GIF against its JPEG (ImageMagick's `compare`) and the mean, for one or more builds of
# Jpg2Gif.exe given side by side, on pictures of different kinds made here: photos of smooth
# gradients (plasma), a noisy gradient, flat drawings with anti-aliased edges, a small photo and a
# screenshot-like picture of text.
#
#   bench/jpg2gif_quality.sh [JPG2GIF...]
#
# Each JPG2GIF is a Jpg2Gif.exe (default: build/default/bin/Jpg2Gif.exe, built if missing).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/need.sh
need /usr/bin/convert imagemagick

mapfile -t converters < <(jpg2gif_builds "$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Generating the pictures in $work ..." >&2
convert -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 -quality 90 plasma-4000x3000.jpg
convert -size 1600x1200 plasma:fractal -seed 11 -blur 0x1 -quality 90 plasma-1600x1200.jpg
convert -size 1500x1000 gradient:red-blue -attenuate 0.3 +noise Gaussian -quality 90 noisy.jpg
convert rose: -resize 800% -quality 90 rose.jpg
convert wizard: -quality 92 wizard.jpg
convert logo: -quality 85 logo.jpg
convert -size 1800x1000 xc:white -font DejaVu-Sans -pointsize 22 -fill '#202020' \
    -draw "text 40,60 'Lorem ipsum dolor sit amet, consectetur adipiscing elit.'" \
    -fill '#3060c0' -draw "rectangle 40,100 900,140" -fill '#c04030' \
    -draw "circle 1300,500 1300,800" -blur 0x0.6 -quality 90 text.jpg 2>/dev/null ||
    convert -size 1800x1000 xc:white -fill '#3060c0' -draw "rectangle 40,100 900,140" \
        -fill '#c04030' -draw "circle 1300,500 1300,800" -blur 0x0.6 -quality 90 text.jpg

pictures=(*.jpg)
printf '| Jpg2Gif |'
for picture in "${pictures[@]}"; do printf ' %s |' "${picture%.jpg}"; done
printf ' mean |\n|---|'
for _ in "${pictures[@]}"; do printf -- '---|'; done
printf -- '---|\n'
for converter in "${converters[@]}"; do
    total=0
    printf '| %s |' "$converter"
    for picture in "${pictures[@]}"; do
        rm -f "${picture%.jpg}.gif"
        "$converter" "$picture" >/dev/null
        db=$(compare -metric PSNR "$picture" "${picture%.jpg}.gif" null: 2>&1 | awk '{print $1}' || true)
        total=$(python3 -c "print($total + $db)")
        printf ' %.2f |' "$db"
    done
    python3 -c "print(' %.3f |' % ($total / ${#pictures[@]}))"
done

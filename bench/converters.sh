#!/usr/bin/env bash
# Times the five converters against ImageMagick and GraphicsMagick doing the same conversions on
# the same files, and prints one Markdown table: medians (hyperfine), speed ratios, peak memory
# (/usr/bin/time -v) and, for the lossy rows, PSNR against the source.
#
#   bench/converters.sh [BIN_FOLDER]
#
# BIN_FOLDER holds the built converters (default: build/default/bin, built if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source bench/need.sh
need hyperfine hyperfine
need gm graphicsmagick
need /usr/bin/convert imagemagick
need /usr/bin/time time
need python3 python3

# The real ImageMagick programs, never a wrapper earlier on the PATH.
im_convert=/usr/bin/convert
im_mogrify=/usr/bin/mogrify
im_compare=/usr/bin/compare

bin=${1:-$root/build/default/bin}
if [ ! -x "$bin/Gif2Jpg.exe" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target gif2bmp simplgif gif2jpg jpg2gif gif2wpg
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Generating the inputs in $work ..." >&2
"$im_convert" -size 32x32 plasma:fractal -seed 1 -colors 64 icon.gif
"$im_convert" -size 1000x1000 plasma:fractal -seed 2 -colors 256 mid.gif
"$im_convert" -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 big.ppm
"$im_convert" big.ppm -quality 90 photo.jpg
"$im_convert" big.ppm -colors 256 big.gif
rm big.ppm
mkdir folder
"$im_convert" -size 200x150 plasma:fractal -seed 4 -colors 256 folder/one.gif
for n in $(seq 2 100); do cp folder/one.gif "folder/picture$n.gif"; done

# decoded size in MB (3 bytes a pixel) of a picture
decoded_mb() { "$im_convert" "$1" -format '%[fx:w*h*3/1000000]' info:; }
# peak resident memory in MB of a command run in the current folder
peak_mb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.1f", $6/1024}'; }
psnr() { "$im_compare" -metric PSNR "$1" "$2" null: 2>&1 | awk '{printf "%.1f", $1}' || true; }

table="$work/table.md"
{
    echo "| conversion | input | ours (ms) | ImageMagick (ms) | GraphicsMagick (ms) | IM / ours | GM / ours | peak MB ours / IM / GM | decoded MB | PSNR ours / IM / GM (dB) |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
} >"$table"

# row LABEL INPUT DECODED OURS IM GM [CLEAN] [PSNR_SOURCE OURS_OUT IM_OUT GM_OUT]
row() {
    local label=$1 input=$2 decoded=$3 ours=$4 im=$5 gm=$6 clean=${7:-true}
    echo "Timing $label on $input ..." >&2
    hyperfine --style none --warmup 1 --min-runs 5 --max-runs 20 --prepare "$clean" \
        --export-json times.json -n ours "$ours" -n im "$im" -n gm "$gm" >/dev/null
    read -r t_ours t_im t_gm < <(python3 -c '
import json, statistics
runs = {r["command"]: statistics.median(r["times"]) * 1000 for r in json.load(open("times.json"))["results"]}
print("%.1f %.1f %.1f" % (runs["ours"], runs["im"], runs["gm"]))')
    eval "$clean"
    local m_ours m_im m_gm
    m_ours=$(peak_mb bash -c "$ours"); eval "$clean"
    m_im=$(peak_mb bash -c "$im"); eval "$clean"
    m_gm=$(peak_mb bash -c "$gm")
    local quality="-"
    if [ $# -ge 11 ]; then
        eval "$clean"; bash -c "$ours"; bash -c "$im"; bash -c "$gm"
        quality="$(psnr "$8" "$9") / $(psnr "$8" "${10}") / $(psnr "$8" "${11}")"
    fi
    eval "$clean"
    python3 -c "
import sys
o, i, g = map(float, sys.argv[1:4])
print('| %s | %s | %.1f | %.1f | %.1f | %.2f | %.2f | %s / %s / %s | %s | %s |' % (
    sys.argv[4], sys.argv[5], o, i, g, i / o, g / o, sys.argv[6], sys.argv[7], sys.argv[8],
    sys.argv[9], sys.argv[10]))" \
        "$t_ours" "$t_im" "$t_gm" "$label" "$input" "$m_ours" "$m_im" "$m_gm" "$decoded" "$quality" >>"$table"
}

clean_outputs='rm -f out*'
for input in icon.gif mid.gif big.gif; do
    d=$(decoded_mb "$input")
    row "Gif2bmp (GIF to BMP)" "$input" "$d" \
        "$bin/Gif2bmp.exe $input out.bmp" "$im_convert $input out.bmp" "gm convert $input out.bmp" "$clean_outputs"
    row "simplgif (GIF to simple GIF)" "$input" "$d" \
        "$bin/simplgif.exe $input out.gif" "$im_convert $input out.gif" "gm convert $input out.gif" "$clean_outputs"
    stem=${input%.gif}
    row "Gif2Jpg -q75 (GIF to JPEG)" "$input" "$d" \
        "$bin/Gif2Jpg.exe -q75 $input" "$im_convert $input -quality 75 out_im.jpg" \
        "gm convert $input -quality 75 out_gm.jpg" "rm -f $stem*.jpg out*" \
        "$input" "$stem.jpg" out_im.jpg out_gm.jpg
    row "Gif2wpg (GIF to dithered 1 bit; peers write PBM)" "$input" "$d" \
        "$bin/Gif2wpg.exe $input" "$im_convert $input -dither FloydSteinberg -monochrome out_im.pbm" \
        "gm convert $input -monochrome out_gm.pbm" "rm -f $stem*.wpg out*"
done
d=$(decoded_mb photo.jpg)
row "Jpg2Gif (JPEG to 256-colour GIF)" "photo.jpg (4000x3000)" "$d" \
    "$bin/Jpg2Gif.exe photo.jpg" "$im_convert photo.jpg out_im.gif" "gm convert photo.jpg out_gm.gif" \
    "rm -f photo*.gif out*" photo.jpg photo.gif out_im.gif out_gm.gif
cd folder
row "Gif2Jpg -q75, 100 files (*.gif)" "folder of 100 GIF 200x150" "0.09 each" \
    "$bin/Gif2Jpg.exe -q75 '*.gif'" "$im_mogrify -quality 75 -format jpg *.gif" \
    "gm mogrify -quality 75 -format jpg *.gif" "rm -f *.jpg"
cd ..

echo
echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); machine: $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); $(gm version | head -1 | cut -d' ' -f1-2); $("$im_convert" -version | head -1 | cut -d' ' -f2-3)"
echo
cat "$table"

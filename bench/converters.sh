#!/usr/bin/env bash
# Times the five converters against ImageMagick, GraphicsMagick and libvips doing the same
# conversions on the same files, and prints two Markdown tables: one file at a time (medians by
# hyperfine, speed ratios, peak memory by /usr/bin/time -v and, for the lossy rows, PSNR against
# the source), then a folder of 100 GIFs converted in one call, ours on every core and on one.
#
#   bench/converters.sh [--decoding-only] [BIN_FOLDER]
#
# BIN_FOLDER holds the built converters (default: build/default/bin, built if missing). A third
# table times Gif2bmp's GIF decoding against giflib's own gif2rgb and GraphicsMagick on GIFs that
# code every pixel after clear codes; --decoding-only prints that table alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source bench/need.sh
need hyperfine hyperfine
need gm graphicsmagick
need /usr/bin/convert imagemagick
need /usr/bin/time time
need python3 python3
need vips libvips-tools
need taskset util-linux

# The real ImageMagick programs, never a wrapper earlier on the PATH.
im_convert=/usr/bin/convert
im_mogrify=/usr/bin/mogrify
im_compare=/usr/bin/compare

need gif2rgb giflib-tools
need giftool giflib-tools

decoding_only=false
if [ "${1:-}" = --decoding-only ]; then
    decoding_only=true
    shift
fi
bin=$(realpath -m "${1:-$root/build/default/bin}")
if [ ! -x "$bin/Gif2Jpg.exe" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target gif2bmp simplgif gif2jpg jpg2gif gif2wpg
fi

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Generating the inputs in $work ..." >&2
if ! $decoding_only; then
"$im_convert" -size 32x32 plasma:fractal -seed 1 -colors 64 icon.gif
"$im_convert" -size 1000x1000 plasma:fractal -seed 2 -colors 256 mid.gif
"$im_convert" -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 big.ppm
"$im_convert" big.ppm -quality 90 photo.jpg
"$im_convert" big.ppm -colors 256 big.gif
rm big.ppm
mkdir folder
for n in $(seq 1 10); do
    "$im_convert" -size 800x600 plasma:fractal -seed "$((n + 3))" -colors 256 "folder/picture$n.gif"
done
for n in $(seq 11 100); do cp "folder/picture$((n % 10 + 1)).gif" "folder/picture$n.gif"; done
# A hostile GIF: a 4000 x 4000 frame whose data is 32 MB of 9-bit LZW clear codes, nothing else.
python3 -c '
import struct, sys
head = b"GIF89a" + struct.pack("<HH", 4000, 4000) + b"\xf7\0\0" + bytes(768)
head += b"\x2c" + struct.pack("<HHHH", 0, 0, 4000, 4000) + b"\0\x08"
clears = sum(256 << (9 * i) for i in range(8)).to_bytes(9, "little") * (32 * 2**20 // 9)
blocks = b"".join(bytes([len(clears[i:i + 255])]) + clears[i:i + 255] for i in range(0, len(clears), 255))
sys.stdout.buffer.write(head + blocks + b"\0\x3b")' >flood.gif
fi

# clear_gif WIDTH HEIGHT CODE_SIZE CLEARS: a valid GIF whose frame codes every pixel as a literal
# after CLEARS clear codes, greys cycling through the palette.
clear_gif() {
    python3 -c '
import math, struct, sys
width, height, code_size, clears = map(int, sys.argv[1:5])
clear, bits = 1 << code_size, code_size + 1
group = (clears + 1) * bits               # bits of one pixel and its clear codes
count = 8 // math.gcd(group, 8)           # pixels whose codes fill whole bytes
value = 0
for i in range(count):
    codes = [clear] * clears + [i % clear]
    for j, code in enumerate(codes):
        value |= code << (group * i + bits * j)
pattern = value.to_bytes(count * group // 8, "little")
data = pattern * (width * height // count) + b"\0\0"
colours = 1 << max(code_size, 1)
head = b"GIF89a" + struct.pack("<HH", width, height) + bytes([0xf0 | (max(code_size, 1) - 1), 0, 0])
head += bytes(i * 255 // (colours - 1) for i in range(colours) for _ in range(3))
head += b"\x2c" + struct.pack("<HHHH", 0, 0, width, height) + b"\0" + bytes([code_size])
out = sys.stdout.buffer
out.write(head)
for i in range(0, len(data), 255):
    out.write(bytes([len(data[i:i + 255])]) + data[i:i + 255])
out.write(b"\0\x3b")' "$@"
}
if $decoding_only; then
    "$im_convert" -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 -colors 256 big.gif
fi
clear_gif 4000 4000 2 1 >clears3.gif
clear_gif 4000 4000 8 1 >clears9.gif
clear_gif 16000 8000 2 1 >clears_huge.gif
clear_gif 256 256 8 2 >two_clears.gif

# decoded size in MB (3 bytes a pixel) of a picture
decoded_mb() { "$im_convert" "$1" -format '%[fx:w*h*3/1000000]' info:; }
# peak resident memory in MB of a command run in the current folder
peak_mb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.1f", $6/1024}'; }
psnr() { "$im_compare" -metric PSNR "$1" "$2" null: 2>&1 | awk '{printf "%.1f", $1}' || true; }


table="$work/table.md"
{
    echo "| conversion | input | ours (ms) | ImageMagick (ms) | GraphicsMagick (ms) | libvips (ms) | IM / ours | GM / ours | vips / ours | peak MB ours / IM / GM / vips | decoded MB | PSNR ours / IM / GM / vips (dB) |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
} >"$table"

# The median in ms of each named run in times.json, in the order of the names.
medians() {
    python3 -c '
import json, statistics, sys
runs = {r["command"]: statistics.median(r["times"]) * 1000 for r in json.load(open("times.json"))["results"]}
print(" ".join("%.1f" % runs[name] for name in sys.argv[1:]))' "$@"
}

# GIF decoding alone: Gif2bmp against giflib's gif2rgb (decode and write the RGB bytes, the same
# work) and GraphicsMagick, on the plasma GIF and on valid GIFs made of clear codes and pixels.
decoding="$work/decoding.md"
{
    echo "| input | Gif2bmp (ms) | gif2rgb -1 (ms) | GraphicsMagick (ms) | ours / gif2rgb | ours / GM | Gif2bmp status |"
    echo "|---|---|---|---|---|---|---|"
} >"$decoding"
for input in big.gif clears3.gif clears9.gif clears_huge.gif two_clears.gif; do
    echo "Timing the decoding of $input ..." >&2
    # giflib spends a microsecond on each clear code: gif2rgb, a minute on the largest of these
    # GIFs, is timed on big.gif only, where its goal is.
    runs=(--min-runs 5 --max-runs 15)
    commands=(-n ours "$bin/Gif2bmp.exe $input out.bmp" -n gm "gm convert $input out_gm.bmp")
    names=(ours gm)
    if [ "$input" = big.gif ]; then
        commands+=(-n giflib "gif2rgb -1 -o out.rgb $input")
        names+=(giflib)
    fi
    [ "$input" != clears_huge.gif ] || runs=(--min-runs 3 --max-runs 3)
    hyperfine --style none --warmup 1 "${runs[@]}" --prepare 'rm -f out*' \
        --export-json times.json "${commands[@]}" >/dev/null
    status=0
    "$bin/Gif2bmp.exe" "$input" out.bmp 2>/dev/null || status=$?
    rm -f out*
    d_giflib=-
    read -r d_ours d_gm d_giflib < <(medians "${names[@]}")
    python3 -c "
import sys
o, g = float(sys.argv[1]), float(sys.argv[3])
l = sys.argv[2]
giflib = ('%.1f' % float(l), '%.2f' % (o / float(l))) if l not in ('', '-') else ('-', '-')
print('| %s (%s MB) | %.1f | %s | %.1f | %s | %.2f | %s |' % (sys.argv[4], sys.argv[5], o, giflib[0], g, giflib[1], o / g, sys.argv[6]))" \
        "$d_ours" "$d_giflib" "$d_gm" "$input" "$(du -m "$input" | cut -f1)" "$status" >>"$decoding"
done
if $decoding_only; then
    echo
    echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); machine: $(uname -m), $(nproc) cores; load average at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    cat "$decoding"
    exit 0
fi

# row LABEL INPUT DECODED OURS IM GM VIPS CLEAN [PSNR_SOURCE OURS_OUT IM_OUT GM_OUT VIPS_OUT]
# VIPS is "-" when libvips has no such conversion. Leaves the medians in t_ours, t_im and t_gm,
# and the PSNRs in quality.
row() {
    local label=$1 input=$2 decoded=$3 ours=$4 im=$5 gm=$6 vips=$7 clean=$8
    echo "Timing $label on $input ..." >&2
    local names=(ours im gm) commands=(-n ours "$ours" -n im "$im" -n gm "$gm")
    if [ "$vips" != - ]; then names+=(vips); commands+=(-n vips "$vips"); fi
    hyperfine --style none --warmup 1 --min-runs 5 --max-runs 20 --prepare "$clean" \
        --export-json times.json "${commands[@]}" >/dev/null
    local t_vips=-
    read -r t_ours t_im t_gm t_vips < <(medians "${names[@]}")
    t_vips=${t_vips:--}
    eval "$clean"
    local m_ours m_im m_gm m_vips=-
    m_ours=$(peak_mb bash -c "$ours"); eval "$clean"
    m_im=$(peak_mb bash -c "$im"); eval "$clean"
    m_gm=$(peak_mb bash -c "$gm"); eval "$clean"
    if [ "$vips" != - ]; then m_vips=$(peak_mb bash -c "$vips"); eval "$clean"; fi
    quality="-"
    if [ $# -ge 12 ]; then
        bash -c "$ours"; bash -c "$im"; bash -c "$gm"
        local q_vips=-
        if [ "$vips" != - ]; then bash -c "$vips"; q_vips=$(psnr "$9" "${13}"); fi
        quality="$(psnr "$9" "${10}") / $(psnr "$9" "${11}") / $(psnr "$9" "${12}") / $q_vips"
    fi
    eval "$clean"
    python3 -c "
import sys
o, i, g = map(float, sys.argv[1:4])
v = sys.argv[4]
vips_ratio = '-' if v == '-' else '%.2f' % (float(v) / o)
print('| %s | %s | %.1f | %.1f | %.1f | %s | %.2f | %.2f | %s | %s / %s / %s / %s | %s | %s |' % (
    sys.argv[5], sys.argv[6], o, i, g, v, i / o, g / o, vips_ratio, sys.argv[7], sys.argv[8],
    sys.argv[9], sys.argv[10], sys.argv[11], sys.argv[12]))" \
        "$t_ours" "$t_im" "$t_gm" "$t_vips" "$label" "$input" "$m_ours" "$m_im" "$m_gm" "$m_vips" \
        "$decoded" "$quality" >>"$table"
}

clean_outputs='rm -f out*'
# Every program refuses the flood: the row times how soon.
row "Gif2bmp refusing a flood of clear codes" "flood.gif (4000x4000, 32 MB)" - \
    "$bin/Gif2bmp.exe flood.gif out.bmp 2>/dev/null || true" \
    "$im_convert flood.gif out.bmp 2>/dev/null || true" \
    "gm convert flood.gif out.bmp 2>/dev/null || true" \
    "vips copy flood.gif out.bmp 2>/dev/null || true" "$clean_outputs"
for input in icon.gif mid.gif big.gif; do
    d=$(decoded_mb "$input")
    row "Gif2bmp (GIF to BMP)" "$input" "$d" \
        "$bin/Gif2bmp.exe $input out.bmp" "$im_convert $input out.bmp" "gm convert $input out.bmp" \
        "vips copy $input out.bmp" "$clean_outputs"
    row "simplgif (GIF to simple GIF)" "$input" "$d" \
        "$bin/simplgif.exe $input out.gif" "$im_convert $input out.gif" "gm convert $input out.gif" \
        "vips copy $input out.gif" "$clean_outputs"
    stem=${input%.gif}
    row "Gif2Jpg -q75 (GIF to JPEG)" "$input" "$d" \
        "$bin/Gif2Jpg.exe -q75 $input" "$im_convert $input -quality 75 out_im.jpg" \
        "gm convert $input -quality 75 out_gm.jpg" "vips copy $input out_vips.jpg[Q=75]" \
        "rm -f $stem*.jpg out*" "$input" "$stem.jpg" out_im.jpg out_gm.jpg out_vips.jpg
    row "Gif2wpg (GIF to dithered 1 bit; peers write PBM)" "$input" "$d" \
        "$bin/Gif2wpg.exe $input" "$im_convert $input -dither FloydSteinberg -monochrome out_im.pbm" \
        "gm convert $input -monochrome out_gm.pbm" - "rm -f $stem*.wpg out*"
done
d=$(decoded_mb photo.jpg)
row "Jpg2Gif (JPEG to 256-colour GIF)" "photo.jpg (4000x3000)" "$d" \
    "$bin/Jpg2Gif.exe photo.jpg" "$im_convert photo.jpg out_im.gif" "gm convert photo.jpg out_gm.gif" \
    "vips copy photo.jpg out_vips.gif" "rm -f photo*.gif out*" \
    photo.jpg photo.gif out_im.gif out_gm.gif out_vips.gif
jpg2gif_goal=$(python3 -c "
import sys
print('Goal for Jpg2Gif: at most 0.35 x GraphicsMagick\'s time (%.2f), at a PSNR no lower than before (ours / IM / GM / vips: %s dB).' % (
    float(sys.argv[1]) / float(sys.argv[2]), sys.argv[3]))" "$t_ours" "$t_gm" "$quality")

# LZW coding: simplgif's output size against giflib's own encoder (giftool without an option
# copies a GIF through it) on a flat picture, the plasma and noise, each 4000 x 3000.
"$im_convert" -size 4000x3000 xc:'#336699' -colors 256 flat.gif
"$im_convert" -size 4000x3000 xc: +noise Random -colors 256 noise.gif
sizes="$work/sizes.md"
{
    echo "| input | simplgif (bytes) | giflib's encoder (bytes) | ours / giflib | simplgif (ms) |"
    echo "|---|---|---|---|---|"
} >"$sizes"
for input in flat.gif big.gif noise.gif; do
    echo "Coding $input ..." >&2
    hyperfine --style none --warmup 1 --min-runs 5 --max-runs 10 --prepare 'rm -f out*' \
        --export-json times.json -n ours "$bin/simplgif.exe $input out.gif" >/dev/null
    read -r s_ours < <(medians ours)
    "$bin/simplgif.exe" "$input" out.gif
    giftool <"$input" >out_giflib.gif
    python3 -c "
import os, sys
o, g = os.path.getsize('out.gif'), os.path.getsize('out_giflib.gif')
print('| %s | %d | %d | %.2f | %s |' % (sys.argv[1], o, g, o / g, sys.argv[2]))" "$input" "$s_ours" >>"$sizes"
    rm -f out*
done
rm -f flat.gif noise.gif

# The folder: 100 GIFs of 800 x 600 to JPEG in one call each; libvips has no call for many
# files, so it is called once per file.
batch="$work/batch.md"
cd folder
echo "Timing the folder of 100 GIFs ..." >&2
# The commands are hyperfine's to expand, in its shell: the quotes keep them whole until then.
# shellcheck disable=SC2016
hyperfine --style none --warmup 1 --min-runs 5 --max-runs 10 --prepare "rm -f *.jpg" \
    --export-json times.json \
    -n ours "$bin/Gif2Jpg.exe -q75 '*.gif'" \
    -n one_core "taskset -c 0 $bin/Gif2Jpg.exe -q75 '*.gif'" \
    -n im "$im_mogrify -quality 75 -format jpg *.gif" \
    -n gm "gm mogrify -quality 75 -format jpg *.gif" \
    -n vips 'for f in *.gif; do vips copy "$f" "${f%.gif}.jpg[Q=75]"; done' >/dev/null
read -r b_ours b_one b_im b_gm b_vips < <(medians ours one_core im gm vips)
# Processor time (user and system, means) of ours and of GraphicsMagick's mogrify.
read -r c_ours c_gm < <(python3 -c '
import json, sys
runs = {r["command"]: (r["user"] + r["system"]) * 1000 for r in json.load(open("times.json"))["results"]}
print(" ".join("%.1f" % runs[name] for name in sys.argv[1:]))' ours gm)
rm -f ./*.jpg
b_peak=$(peak_mb bash -c "$bin/Gif2Jpg.exe -q75 '*.gif'")
rm -f ./*.jpg
cd ..
python3 -c "
import sys
o, one, i, g, v = map(float, sys.argv[1:6])
print('| what | ms | ours / this |')
print('|---|---|---|')
for name, t in (('ours, every core (%s)' % sys.argv[6], o), ('ours, one core (taskset -c 0)', one),
                ('ImageMagick mogrify', i), ('GraphicsMagick mogrify', g),
                ('libvips, vips copy once per file', v)):
    print('| %s | %.1f | %.2f |' % (name, t, o / t))
print()
print('Processor time: ours %.1f ms, GraphicsMagick %.1f ms.' % (float(sys.argv[8]), float(sys.argv[9])))
print()
print('Goals: ours / ImageMagick at most 0.45 (%.2f), ours / GraphicsMagick at most 0.45 (%.2f) and at most 0.7 in processor time (%.2f), ahead of libvips (%.2f), one core / every core at least 1.8 (%.2f). Peak memory of ours: %s MB.' % (
    o / i, o / g, float(sys.argv[8]) / float(sys.argv[9]), o / v, one / o, sys.argv[7]))" \
    "$b_ours" "$b_one" "$b_im" "$b_gm" "$b_vips" "$(nproc) cores" "$b_peak" "$c_ours" "$c_gm" >"$batch"

echo
echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); machine: $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); load average at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg); $(gm version | head -1 | cut -d' ' -f1-2); $("$im_convert" -version | head -1 | cut -d' ' -f2-3); $(vips --version)"
echo
echo "One file at a time:"
echo
cat "$table"
echo
echo "$jpg2gif_goal"
echo
echo "LZW coding; goal: simplgif's output within 1.1 x giflib's encoder's on every picture:"
echo
cat "$sizes"
echo
echo "A folder of 100 GIFs of 800 x 600 to JPEG (-q75), in one call:"
echo
cat "$batch"
echo
echo "GIF decoding; goals: Gif2bmp at most 0.6 x gif2rgb's time on big.gif, at most GraphicsMagick's on the others, none refused (status 0):"
echo
cat "$decoding"

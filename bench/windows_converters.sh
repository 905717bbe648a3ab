#!/usr/bin/env bash
# Jpg2Gif and Gif2bmp built for Windows and run under Wine against the Linux build, on the same
# 4000 x 3000 picture (goal: at most 1.3 x the Linux time). Wine runs in the Windows build's own
# prefix with its wineserver kept, as the tests do; hyperfine gives medians after a warm-up. Wine's
# own start, which Windows does not pay, is timed apart (the converter's --version) and the last
# column gives the ratio without it.
#   bench/windows_converters.sh [LINUX_BIN WINDOWS_BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(realpath "${1:-$here/../build/default/bin}")
windows_build=$(realpath "${2:-$here/../build/windows}")
wine=("$here/../scripts/wine-run" "$windows_build/wineprefix")
cd "$here/.."
source bench/need.sh
need hyperfine hyperfine
need /usr/bin/convert imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/convert -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 photo.ppm
/usr/bin/convert photo.ppm -quality 90 photo.jpg
/usr/bin/convert photo.ppm -colors 256 screen.gif
rm photo.ppm

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| conversion | Linux | Windows under Wine | ratio | ratio without Wine's start |"
echo "|---|---|---|---|---|"
median() { # median COMMAND...: hyperfine's median, in seconds
    hyperfine --style none --warmup 1 --min-runs 5 --max-runs 10 --prepare 'rm -f photo.gif screen.bmp' \
        --export-json m.json "$*" >/dev/null
    python3 -c 'import json; print(json.load(open("m.json"))["results"][0]["median"])'
}
start_time=$(median "${wine[*]} $windows_build/bin/Gif2bmp.exe --version")
for row in "Jpg2Gif.exe photo.jpg" "Gif2bmp.exe screen.gif screen.bmp"; do
    read -r converter arguments <<<"$row"
    linux_time=$(median "$linux/$converter $arguments")
    windows_time=$(median "${wine[*]} $windows_build/bin/$converter $arguments")
    python3 -c "import sys; l, w, s = map(float, sys.argv[1:4]); print(f'| {sys.argv[4]} | {l:.2f} s | {w:.2f} s | {w / l:.2f} x | {(w - s) / l:.2f} x |')" \
        "$linux_time" "$windows_time" "$start_time" "$converter (4000 x 3000)"
done
echo
echo "Wine's start (Gif2bmp.exe --version): $(python3 -c "import sys; print(f'{float(sys.argv[1]):.2f} s')" "$start_time")"
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# How close Jpg2Gif's 256-colour GIFs come to real photographs, against ImageMagick, GraphicsMagick
# and libvips: the PSNR of each GIF against its JPEG (ImageMagick's `compare`), photo by photo,
# for one or more builds of Jpg2Gif.exe side by side; then, with hyperfine, the builds' times on
# the whole set in one call and on the 4000 x 3000 plasma photo of bench/converters.sh, in
# alternating rounds.
#
#   bench/jpg2gif_photos.sh [JPG2GIF...]
#
# Each JPG2GIF is a Jpg2Gif.exe (default: build/default/bin/Jpg2Gif.exe, built if missing). The
# photos come from Debian packages' documentation and test data, fetched with `apt-get download`
# into a cache (CONVIMAGES_BENCH_CACHE, default ~/.cache/convimages-bench); those that ship as
# PNG are made JPEGs at quality 92.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/need.sh
need /usr/bin/convert imagemagick
need gm graphicsmagick
need vips libvips-tools
need hyperfine hyperfine
need python3 python3

im_convert=/usr/bin/convert
im_compare=/usr/bin/compare

mapfile -t converters < <(jpg2gif_builds "$@")

# Package, version tried first, path in the package, name, kind.
photos=(
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/astronaut.png astronaut portrait,_saturated_suit"
    "python-matplotlib-data 3.6.3-1 usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg grace_hopper portrait,_skin,_dark_uniform"
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/chelsea.png chelsea fur_texture"
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/coffee.png coffee warm_tones,_wood"
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/motorcycle_left.png motorcycle_left saturated_red,_indoor_clutter"
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/rocket.jpg rocket dusk_sky,_lights"
    "python3-skimage 0.19.3-8 usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg hubble_deep_field night,_dark"
    "mate-backgrounds 1.26.0-1 usr/share/backgrounds/mate/nature/Dune.jpg Dune landscape,_sky,_sea"
    "mate-backgrounds 1.26.0-1 usr/share/backgrounds/mate/nature/Storm.jpg Storm sky_gradients"
    "mate-backgrounds 1.26.0-1 usr/share/backgrounds/mate/nature/LadyBird.jpg LadyBird foliage,_blurred_background"
    "mate-backgrounds 1.26.0-1 usr/share/backgrounds/mate/nature/FreshFlower.jpg FreshFlower saturated_orange"
    "mate-backgrounds 1.26.0-1 usr/share/backgrounds/mate/nature/GreenMeadow.jpg GreenMeadow grass_texture"
)

cache=${CONVIMAGES_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/convimages-bench}/photos
mkdir -p "$cache/debs"
versions=""
for entry in "${photos[@]}"; do
    read -r package version path name _ <<<"$entry"
    deb=$(find "$cache/debs" -name "${package}_*.deb" | head -n 1)
    if [ -z "$deb" ]; then
        echo "Fetching $package ..." >&2
        (cd "$cache/debs" && { apt-get download "$package=$version" >/dev/null 2>&1 ||
            apt-get download "$package" >/dev/null; })
        deb=$(find "$cache/debs" -name "${package}_*.deb" | head -n 1)
    fi
    case " $versions " in
    *" $package "*) ;;
    *) versions="$versions $package $(dpkg-deb -f "$deb" Version)," ;;
    esac
    if [ ! -s "$cache/$name.jpg" ]; then
        dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$cache" "./$path"
        case $path in
        *.jpg) cp "$cache/$path" "$cache/$name.jpg" ;;
        *) "$im_convert" "$cache/$path" -quality 92 "$cache/$name.jpg" 2>/dev/null ;;
        esac
    fi
done

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for entry in "${photos[@]}"; do
    read -r _ _ _ name _ <<<"$entry"
    cp "$cache/$name.jpg" .
done

psnr() { "$im_compare" -metric PSNR "$1" "$2" null: 2>&1 | awk '{printf "%.2f", $1}' || true; }

echo "Converting ..." >&2
header="| photo | kind | size |"
rule="|---|---|---|"
for number in "${!converters[@]}"; do
    header+=" Jpg2Gif $((number + 1)) |"
    rule+="---|"
done
echo "$header ImageMagick | GraphicsMagick | libvips | best peer - last Jpg2Gif |"
echo "$rule---|---|---|---|"
for entry in "${photos[@]}"; do
    read -r _ _ _ name kind <<<"$entry"
    printf '| %s | %s | %s |' "$name" "${kind//_/ }" "$(identify -format '%wx%h' "$name.jpg" 2>/dev/null)"
    ours=""
    for converter in "${converters[@]}"; do
        rm -f "$name.gif"
        "$converter" "$name.jpg" >/dev/null
        ours=$(psnr "$name.jpg" "$name.gif")
        printf ' %s |' "$ours"
    done
    "$im_convert" "$name.jpg" im.gif 2>/dev/null
    gm convert "$name.jpg" gm.gif
    vips copy "$name.jpg" vips.gif
    python3 -c '
import sys
ours, peers = float(sys.argv[1]), [float(p) for p in sys.argv[2:]]
print(" %s | %+.2f |" % (" | ".join("%.2f" % p for p in peers), max(peers) - ours))' \
        "$ours" "$(psnr "$name.jpg" im.gif)" "$(psnr "$name.jpg" gm.gif)" "$(psnr "$name.jpg" vips.gif)"
    rm -f "$name.gif" im.gif gm.gif vips.gif
done

echo "Timing ..." >&2
"$im_convert" -size 4000x3000 plasma:fractal -seed 3 -blur 0x2 big.ppm
"$im_convert" big.ppm -quality 90 plasma.jpg
rm big.ppm
mkdir set
mv ./*.jpg set/
mv set/plasma.jpg .
# Six rounds of three runs each, the builds in turn first and last, so that a load that comes
# and goes on a shared machine weighs on every build alike; medians over all the runs.
for round in 1 2 3 4 5 6; do
    commands=()
    for number in "${!converters[@]}"; do
        commands+=(-n "photos $((number + 1))" "${converters[$number]} set/*.jpg")
        commands+=(-n "plasma $((number + 1))" "${converters[$number]} plasma.jpg")
    done
    if [ $((round % 2)) -eq 0 ]; then
        reversed=()
        for ((at = ${#commands[@]} - 3; at >= 0; at -= 3)); do reversed+=("${commands[@]:at:3}"); done
        commands=("${reversed[@]}")
    fi
    hyperfine --style none --warmup 1 --runs 3 --prepare 'rm -f set/*.gif plasma.gif' \
        --export-json "times$round.json" "${commands[@]}" >/dev/null
done
echo
echo "| Jpg2Gif | the ${#photos[@]} photos in one call (ms) | plasma 4000x3000 (ms) |"
echo "|---|---|---|"
python3 -c '
import glob, json, statistics, sys
times = {}
for name in glob.glob("times*.json"):
    for result in json.load(open(name))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
runs = {command: statistics.median(values) * 1000 for command, values in times.items()}
for number, converter in enumerate(sys.argv[1:], 1):
    print("| %d: %s | %.1f | %.1f |" % (number, converter, runs["photos %d" % number], runs["plasma %d" % number]))' \
    "${converters[@]}"
echo
echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); load average at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg); packages:${versions%,}; $("$im_convert" -version | head -n 1 | cut -d' ' -f2-3); GraphicsMagick $(gm -version | head -n 1 | cut -d' ' -f2); $(vips --version)"

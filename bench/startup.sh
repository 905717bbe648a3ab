#!/usr/bin/env bash
# Times each program from its start to its window shown on an X screen (a private Xvfb), against
# the smallest Qt program that shows one window, and prints one Markdown table.
#
#   bench/startup.sh [BIN_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source bench/need.sh
need hyperfine hyperfine
need Xvfb xvfb
need xdotool xdotool

bin=${1:-$root/build/default/bin}
if [ ! -x "$bin/Morvath" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default >/dev/null
fi
yardstick=$root/build/bench-startup
cmake -S bench/startup -B "$yardstick" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$yardstick" >/dev/null

work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# The programs' drive folder lies in the throw-away folder, so Ravelin's output folder is new
# at every start.
export XDG_DATA_HOME=$work/data

# Starts a program, waits until its window is shown, and stops it.
cat >"$work/shown" <<'SCRIPT'
#!/usr/bin/env bash
"$1" >/dev/null 2>&1 &
pid=$!
xdotool search --sync --onlyvisible --name "$2" >/dev/null
kill "$pid"
wait "$pid" 2>/dev/null || true
SCRIPT
chmod +x "$work/shown"

measure() { # program, window title -> median in ms
    hyperfine --style none --warmup 2 --runs 15 \
        --prepare "rm -rf '$work/data'" \
        --export-json "$work/t.json" "'$work/shown' '$1' '$2'" >/dev/null
    python3 -c "import json,sys; print('%.1f' % (json.load(open(sys.argv[1]))['results'][0]['median'] * 1000))" "$work/t.json"
}

base=$(measure "$yardstick/minimal_window" "Fenetre minimale")
echo "| program | start to window shown (ms) | minimal Qt window (ms) | ratio |"
echo "|---|---|---|---|"
for entry in "Ravelin|Conversion Gif-Bmp" "Tassock|Conversion de fichiers Gif complexes" \
             "Quorlen|Conversion Gif-Jpg et Jpg-Gif" "Morvath|Conversion Gif en Wpg"; do
    program=${entry%%|*}
    title=${entry#*|}
    [ -x "$bin/$program" ] || continue
    ms=$(measure "$bin/$program" "$title")
    ratio=$(python3 -c "print('%.2f' % ($ms / $base))")
    echo "| $program | $ms | $base | $ratio |"
done

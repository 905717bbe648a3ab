#!/usr/bin/env bash
# Times each program installed by the Windows installer, under Wine, from its start to its window
# shown on an X screen (a private Xvfb), beside the same program built for Linux, and prints one
# Markdown table. The installer runs silently in a Wine prefix of its own, with one wineserver
# kept for every start (scripts/wine-run's, as the tests keep theirs); the median of RUNS starts
# per program.
#
#   bench/windows_startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source bench/need.sh
# shellcheck source=scripts/private-x-server.sh
source scripts/private-x-server.sh
need Xvfb xvfb
runs=${1:-11}

cmake --preset default >/dev/null
cmake --build --preset default --target ravelin tassock quorlen morvath time_to_window >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target windows_installer >/dev/null
installer=$(ls "$root"/build/windows/convimages-*-windows-x64-installation.exe)

work=$(mktemp -d)
xserver=
cleanup() {
    WINEPREFIX=$work/prefix "$wine_folder/wineserver" -k 2>/dev/null || true
    [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
wine_folder=/usr/lib/wine
[ -x "$wine_folder/wine64" ] || wine_folder=$(dirname "$(command -v wine64)")

# The display comes first: Wine's desktop, made by the prefix's first program, keeps the display
# it found for every later one.
private_x_server -noreset -screen 0 1280x1024x24
export DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
scripts/wine-run "$work/prefix" "$installer" /S
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# One launcher per installed program: Wine itself, so that the timer's stop reaches the program.
# Ravelin's output folder, left by the stop, goes before each start (it must not exist).
programs=()
for program in Ravelin Tassock Quorlen Morvath; do
    cat >"$work/$program" <<EOF
#!/bin/sh
rmdir "$WINEPREFIX/drive_c/windows/temp/GifBmp" 2>/dev/null
QT_QPA_PLATFORM=windows exec $wine_folder/wine64 'C:\\Program Files\\Convimages\\$program.exe'
EOF
    chmod +x "$work/$program"
    programs+=("$work/$program")
done
for program in Ravelin Tassock Quorlen Morvath; do
    programs+=("$root/build/default/bin/$program")
done

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
mapfile -t medians < <(build/default/bin/time_to_window "$runs" "${programs[@]}")
echo "| program | installed, under Wine (ms) | Linux build (ms) | ratio |"
echo "|---|---|---|---|"
for i in 0 1 2 3; do
    program=$(basename "${programs[$i]}")
    python3 -c "import sys; w, l = map(float, sys.argv[2:4]); print(f'| {sys.argv[1]} | {w:.0f} | {l:.0f} | {w / l:.2f} x |')" \
        "$program" "${medians[$i]}" "${medians[$((i + 4))]}"
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

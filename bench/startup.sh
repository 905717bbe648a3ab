#!/usr/bin/env bash
# Times each program from its start to its window shown on an X screen (a private Xvfb), against
# the smallest Qt program that shows one window and against the same window holding a button and
# a text box, and prints one Markdown table.
#
#   bench/startup.sh [BIN_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source bench/need.sh
need Xvfb xvfb

bin=${1:-$root/build/default/bin}
cmake --preset default >/dev/null
if [ ! -x "$bin/Morvath" ]; then
    cmake --build --preset default >/dev/null
fi
# The yardstick windows and the timer, built with the suite's own flags.
cmake --build --preset default --target minimal_window window_with_controls time_to_window >/dev/null
tools=$root/build/default/bin

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
runs=31

# One call times every program in turns, so that they share the machine's slow and fast spells.
programs=("$tools/minimal_window" "$tools/window_with_controls")
names=()
for program in Ravelin Tassock Quorlen Morvath; do
    [ -x "$bin/$program" ] || continue
    programs+=("$bin/$program")
    names+=("$program")
done
mapfile -t medians < <("$tools/time_to_window" "$runs" "${programs[@]}")
base=${medians[0]}
controls=${medians[1]}
echo "| program | start to window shown (ms) | minimal Qt window (ms) | ratio | Qt window with a button and a text box (ms) | ratio |"
echo "|---|---|---|---|---|---|"
for i in "${!names[@]}"; do
    ms=${medians[$((i + 2))]}
    ratio=$(python3 -c "print('%.2f' % ($ms / $base))")
    ratio_controls=$(python3 -c "print('%.2f' % ($ms / $controls))")
    echo "| ${names[$i]} | $ms | $base | $ratio | $controls | $ratio_controls |"
done

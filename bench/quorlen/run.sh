#!/bin/sh
# Builds and runs Quorlen's benchmark: the time of one press of Ouvrir (the copy of the chosen
# file into the program folder and the converter's start) for chosen files of several sizes.
#   bench/quorlen/run.sh [RUNS [MEGABYTES...]]
set -e
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target quorlen_press_bench >/dev/null
exec env QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" build/default/bin/quorlen_press_bench "$@"

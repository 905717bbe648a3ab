#!/bin/sh
# Builds and runs Ravelin's benchmark: its overhead from the press of Open to the preview beyond
# Gif2bmp.exe's own time, and its CPU use while it waits on a silent converter.
#   bench/ravelin/run.sh [WIDTH HEIGHT RUNS]
set -e
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target ravelin_bench gif2bmp >/dev/null
exec build/default/bin/ravelin_bench build/default/bin/Gif2bmp.exe "$@"

# shellcheck shell=bash
# Sourced by the benchmark scripts: need COMMAND PACKAGE installs the Debian package that brings
# COMMAND when it is missing; jpg2gif_builds [JPG2GIF...] prints the Jpg2Gif.exe builds given, one
# a line, or build/default's, built if missing (run from the repository's root).
need() {
    command -v "$1" >/dev/null 2>&1 && return
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y "$2" >/dev/null
}

jpg2gif_builds() {
    if [ $# -gt 0 ]; then
        printf '%s\n' "$@"
        return
    fi
    local built
    built="$(pwd)/build/default/bin/Jpg2Gif.exe"
    if [ ! -x "$built" ]; then
        cmake --preset default >/dev/null
        cmake --build --preset default --target jpg2gif >&2
    fi
    echo "$built"
}

# shellcheck shell=bash
# Sourced by the benchmark scripts: need COMMAND PACKAGE installs the Debian package that brings
# COMMAND when it is missing.
need() {
    command -v "$1" >/dev/null 2>&1 && return
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y "$2" >/dev/null
}

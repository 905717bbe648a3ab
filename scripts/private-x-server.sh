# shellcheck shell=bash
# Sourced by the scripts that need an X server of their own.
#   private_x_server [XVFB_OPTION...]
# starts Xvfb with those options (and no TCP) on the first free display, which Xvfb picks and
# names, and sets xserver to its process id and display to its number (DISPLAY is the caller's
# to set). The caller ends it.
# shellcheck disable=SC2034 # xserver and display are the caller's.
private_x_server() {
    exec 3< <(Xvfb -displayfd 1 -nolisten tcp "$@" 2>/dev/null & echo "pid $!")
    read -r _ xserver <&3
    read -r -t 30 display <&3
}

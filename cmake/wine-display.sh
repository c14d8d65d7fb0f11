#!/usr/bin/env bash
# Runs a command that starts Windows GUI programs under Wine: on a virtual X display
# (Xvfb), with a Wine prefix of its own whose programs share one 1280x800 virtual desktop
# (window frames, title and icon drawn as on Windows), and cut off from the machine's
# network: the command runs in a private network namespace with only loopback, so the
# programs' probes (pings, name look-ups, outbound address) fail locally instead of
# leaving the machine. Tools the programs start can be replaced by stand-ins through
# WINEPATH, which Wine puts in front of the search path.
#
# To run inside the network lab instead, start it there with the isolation marked done:
#   KELVORA_NETWORK_ISOLATED=1 scripts/netlab.sh run -- bash cmake/wine-display.sh ...
#
# Usage: wine-display.sh <build folder> <command...>
# The command sees KELVORA_WINE_DISPLAY (wine-run.sh hands it to Wine as DISPLAY),
# KELVORA_DISPLAY (the same display, for screenshots) and WINEPREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${KELVORA_NETWORK_ISOLATED:-}" != 1 ]]; then
    export KELVORA_NETWORK_ISOLATED=1
    if [[ $(id -u) -eq 0 ]]; then
        exec unshare --net -- bash "$here/wine-display.sh" "$@"
    fi
    exec unshare --user --map-root-user --net -- bash "$here/wine-display.sh" "$@"
fi
ip link set lo up 2>/dev/null || true

build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wineprefix-display"
unset QT_QPA_PLATFORM  # the Linux tests' offscreen choice; Windows programs use their own
wineserver=/usr/lib/wine/wineserver64
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

tmp=$(mktemp -d)
xvfb=""
cleanup() {
    set +e
    "$wineserver" -k 2>/dev/null
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

source "$here/../scripts/virtual-display.sh"
start_virtual_display "$tmp"
xvfb=$virtual_display_pid
export KELVORA_DISPLAY=$virtual_display
export KELVORA_WINE_DISPLAY="$KELVORA_DISPLAY"

# Set once in the prefix (wine-run.sh creates the prefix first), so that programs look as
# on a Windows machine: the settings of wine-look.reg, and Wine's own Tahoma (the dialog
# font) and Marlett (the window buttons' glyphs) from the Debian package fonts-wine in the
# Fonts folder, where this Wine looks for them.
if [[ ! -f "$WINEPREFIX/kelvora-desktop" ]]; then
    bash "$here/wine-run.sh" regedit /S "Z:${here//\//\\}\\wine-look.reg" >/dev/null 2>&1
    "$wineserver" -w
    if compgen -G "/usr/share/wine/fonts/*.ttf" >/dev/null; then
        ln -sf /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    touch "$WINEPREFIX/kelvora-desktop"
fi

"$@"

#!/usr/bin/env bash
# The main window as screen readers see it: panel_soak (the window over a stand-in
# network: nothing is pinged or looked up) on a virtual display with Qt's accessibility
# bridge switched on, in a D-Bus session of its own; atspi_tree.py lists its tree through
# the accessibility bus (AT-SPI) and fails on an unnamed control. Once per language.
#
#   atspi_tree_test.sh <panel_soak> <atspi_tree.py> <repository root>
#
# Exits 77 (skipped) with the reason when Xvfb, dbus-run-session, the AT-SPI bus or the
# Python bindings are missing.
set -uo pipefail
soak=$1
lister=$2
root=$3
# Debian's own interpreter, where python3-pyatspi is installed (not one earlier on PATH).
python=/usr/bin/python3

skip() {
    echo "skipped: $*"
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed (xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
[[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ]] ||
    skip "the accessibility bus is not installed (at-spi2-core)"
[[ -x $python ]] && $python -c 'import pyatspi' 2>/dev/null ||
    skip "the AT-SPI Python bindings are not installed (python3-pyatspi)"

scratch=$(mktemp -d)
virtual_display_pid=""
cleanup() {
    [[ -n "$virtual_display_pid" ]] && kill "$virtual_display_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
# shellcheck source=../../scripts/virtual-display.sh
source "$root/scripts/virtual-display.sh"
start_virtual_display "$scratch" || exit 1

# One language: the window, the listing, and the window's end (started here, ended here).
run_case() {
    local lang=$1 copy_button=$2 indicator=$3
    QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$soak" --network mixed --lang "$lang" --ticket mailto:help@example.com --seconds 60 >"$scratch/soak-$lang.log" 2>&1 &
    local pid=$! status
    "$python" "$lister" --pid "$pid" --title Kelvora --timeout 40 \
        --button "$copy_button" --label "$indicator" --banner
    status=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ((status != 0)); then
        echo "-- the window's output ($lang):"
        cat "$scratch/soak-$lang.log"
    fi
    return "$status"
}
export -f run_case
export soak lister python scratch

failed=0
# The stand-in network of panel_soak's "mixed" kind answers Google in 20 ms.
while IFS='|' read -r lang copy_button indicator; do
    echo "== $lang"
    DISPLAY=$virtual_display dbus-run-session -- \
        bash -c 'run_case "$@"' run_case "$lang" "$copy_button" "$indicator" \
        2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' \
                 -e 'Successfully activated' -e 'SpiRegistry daemon' >&2)
    status=$?
    if ((status == 77)); then
        exit 77
    fi
    ((status == 0)) || failed=1
done <<'CASES'
en|Copy Hostname|Google: good, 20 ms
cs|Kopírovat Počítač|Google: v pořádku, 20 ms
CASES
exit "$failed"

#!/usr/bin/env bash
# Runs a Windows program under Wine with a 64-bit prefix kept in the build folder.
# The prefix is created once (under a lock, since ctest starts tests in parallel).
set -euo pipefail
build_dir="${KELVORA_WINE_BUILD_DIR:-$PWD}"
# ctest runs tests from their build folder; walk up to the folder holding CMakeCache.txt.
dir="$build_dir"
while [[ "$dir" != "/" && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
[[ -f "$dir/CMakeCache.txt" ]] && build_dir="$dir"
export WINEPREFIX="${WINEPREFIX:-$build_dir/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Windows programs run without a display unless a test gives them one (wine-display.sh).
if [[ -n "${KELVORA_WINE_DISPLAY:-}" ]]; then
    export DISPLAY="$KELVORA_WINE_DISPLAY"
else
    unset DISPLAY
fi
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=$(command -v wine64 || command -v wine)
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            /usr/lib/wine/wineserver64 -w 2>/dev/null || wineserver -w 2>/dev/null || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"

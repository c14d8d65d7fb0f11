#!/usr/bin/env bash
# Start-to-window time of kelvora.exe under Wine against a bare Qt window built with the
# same Qt, in the same run (inside wine-display.sh). After one start of each that is not
# counted (Wine's own services come up), the two programs start in turn; each start must
# show its window and end with status 0 when the window is closed. Prints every time and
# the medians, and the programs' sizes.
#
# Usage: wine_start_time.sh <wine-run.sh> <window_probe.exe> <bare_window.exe> <kelvora.exe> [rounds]
set -euo pipefail
wine_run=$1
probe=$2
bare=$3
kelvora=$4
rounds=${5:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/kelvora.ini" <<EOF
[logging]
format = json
file_path = Z:${work//\//\\}\\kelvora.log
EOF
cd "$work"
export KELVORA_INI_PATH="Z:${work//\//\\}\\kelvora.ini"

start_once() {  # title program -> prints the milliseconds to the visible window
    local out
    out=$(bash "$wine_run" "$probe" "$1" 90000 "$2" </dev/null 2>"$work/program.err" | tr -d '\r') || {
        echo "FAILED: $2: $out $(cat "$work/program.err")" >&2
        return 1
    }
    [[ "$out" == *exit_code=0* ]] || { echo "FAILED: $2 did not end with status 0: $out" >&2; return 1; }
    sed -n 's/^window_ms=//p' <<<"$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_once "Bare Qt window" "$bare" >/dev/null
start_once Kelvora "$kelvora" >/dev/null
bare_times=()
kelvora_times=()
for _ in $(seq "$rounds"); do
    bare_times+=("$(start_once "Bare Qt window" "$bare")")
    kelvora_times+=("$(start_once Kelvora "$kelvora")")
done
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
kelvora_median=$(printf '%s\n' "${kelvora_times[@]}" | median)
echo "bare Qt window: ${bare_times[*]} ms (median $bare_median ms)"
echo "kelvora.exe:    ${kelvora_times[*]} ms (median $kelvora_median ms)"
awk -v k="$kelvora_median" -v b="$bare_median" 'BEGIN { printf "kelvora.exe / bare window: %.2f\n", k / b }'
strip=$(command -v x86_64-w64-mingw32-strip || true)
for f in "$kelvora" "$bare"; do
    stripped=""
    if [[ -n "$strip" ]] && "$strip" -o "$work/stripped.exe" "$f"; then
        stripped=", $(stat -c %s "$work/stripped.exe") stripped"
    fi
    echo "size of $(basename "$f"): $(stat -c %s "$f") bytes$stripped"
done

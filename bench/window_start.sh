#!/usr/bin/env bash
# Time from start to a visible window: kelvora against a bare Qt window of the same size,
# alternating, on one virtual display, inside a network namespace of its own with no
# route (kelvora's probes fail on the spot; nothing leaves the machine).
#   bench/window_start.sh <build folder> [runs]
# Prints each program's median and the ratio kelvora / bare window.
set -euo pipefail
if [[ ${KELVORA_OFFLINE:-} != 1 ]]; then
    export KELVORA_OFFLINE=1
    exec unshare --net -- bash "$0" "$@"
fi
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
kelvora="$build/src/kelvora/kelvora"
bare="$build/bench/bare_window"
work=$(mktemp -d)
cleanup() {
    kill "${xev_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to the file.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 5>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "the virtual display did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

# Every map of a window on the display, stamped as it arrives.
mkfifo "$work/events"
stdbuf -oL xev -root -event substructure >"$work/events" &
xev_pid=$!
exec 3<"$work/events"
: >"$work/maps"
(while read -r line <&3; do
     [[ $line == MapNotify* ]] && date +%s%N >>"$work/maps"
 done) &

sed -e "s|^file_path = .*|file_path = $work/kelvora.log|" "$root/examples/kelvora.ini" \
    >"$work/kelvora.ini"
export KELVORA_INI_PATH="$work/kelvora.ini" KELVORA_QUIT_AFTER_SHOW=1

# Milliseconds from exec to the program's first window map.
time_to_window() {
    local before start
    before=$(wc -l <"$work/maps")
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    local pid=$!
    while (($(wc -l <"$work/maps") == before)); do
        sleep 0.002
        if (($(date +%s%N) - start > 60000000000)); then
            echo "no window from $1 within a minute" >&2
            kill "$pid"
            exit 1
        fi
    done
    local mapped
    mapped=$(sed -n "$((before + 1))p" "$work/maps")
    wait "$pid" || true
    sleep 0.2
    echo $(((mapped - start) / 1000000))
}

time_to_window "$bare" >/dev/null  # warm the caches once
time_to_window "$kelvora" >/dev/null
: >"$work/bare.ms"
: >"$work/kelvora.ms"
for _ in $(seq "$runs"); do
    time_to_window "$bare" >>"$work/bare.ms"
    time_to_window "$kelvora" >>"$work/kelvora.ms"
done
median() { sort -n "$1" | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
b=$(median "$work/bare.ms")
k=$(median "$work/kelvora.ms")
echo "bare window: median ${b} ms ($(tr '\n' ' ' <"$work/bare.ms"))"
echo "kelvora:     median ${k} ms ($(tr '\n' ' ' <"$work/kelvora.ms"))"
python3 -c "print(f'ratio kelvora / bare window: {$k / $b:.2f}')"

#!/usr/bin/env bash
# Builds the two programs (Linux configuration), shows what jackprobe decodes from the
# shipped sample capture, and starts kelvora with the example configuration.
# Without a display kelvora runs on a virtual one (Xvfb): a screenshot is taken once its
# window is up and its path printed; Ctrl-C stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/linux"
"$root/scripts/build.sh" linux kelvora jackprobe

# jackprobe: what the shipped sample capture tells about the switch port.
"$build/src/jackprobe/jackprobe" "$root/samples/jackprobe/discovery-sample.pcapng"
echo

export KELVORA_INI_PATH="${KELVORA_INI_PATH:-$root/examples/kelvora.ini}"
cd "$root"

# Starts kelvora in the background and sets kelvora_pid. The one place that says how the
# program is started, so that a wrapper (such as a network namespace) goes here.
start_kelvora() {
    "$build/src/kelvora/kelvora" &
    kelvora_pid=$!
}

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || -n "${QT_QPA_PLATFORM:-}" ]]; then
    start_kelvora
    wait "$kelvora_pid"
    exit
fi

# No display: a virtual one, a screenshot once the window is there, and a clean stop.
shots="$root/build/screenshots"
mkdir -p "$shots"
tmp=$(mktemp -d)
xvfb_pid=""
kelvora_pid=""
cleanup() {
    set +e
    for pid in $kelvora_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'echo; echo "stopping kelvora"; exit 0' INT TERM

source "$root/scripts/virtual-display.sh"
start_virtual_display "$tmp"
xvfb_pid=$virtual_display_pid
export DISPLAY=$virtual_display
echo "No display found: kelvora runs on the virtual display $DISPLAY (Xvfb)."

start_kelvora
for _ in $(seq 300); do  # up to 30 s
    xwininfo -root -tree 2>/dev/null | grep -q '"Kelvora"' && break
    kill -0 "$kelvora_pid" 2>/dev/null || { wait "$kelvora_pid" || true; kelvora_pid=""; echo "kelvora ended before its window was shown" >&2; exit 1; }
    sleep 0.1
done
sleep 1  # let the window paint
shot="$shots/kelvora-$(date +%Y%m%d-%H%M%S).png"
if import -window root "$shot" 2>/dev/null; then
    echo "Its window is up; a screenshot of it: $shot"
else
    echo "Its window is up; the screenshot failed." >&2
fi
echo "kelvora is running. Press Ctrl-C to stop it."
wait "$kelvora_pid" || true
kelvora_pid=""

#!/usr/bin/env bash
# Builds the Linux configuration and starts kelvora with the example configuration.
# Without a display it starts a virtual one (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" linux
# jackprobe: what the shipped sample capture tells about the switch port.
"$root/build/linux/src/jackprobe/jackprobe" "$root/samples/jackprobe/discovery-sample.pcapng"
echo

export KELVORA_INI_PATH="${KELVORA_INI_PATH:-$root/examples/kelvora.ini}"
cd "$root"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/linux/src/kelvora/kelvora"
fi
exec "$root/build/linux/src/kelvora/kelvora"

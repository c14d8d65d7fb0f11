#!/usr/bin/env bash
# Starts kelvora offscreen with the example configuration (JSON log to a file), lets it
# end as soon as its window is shown, and checks the exit status, the terminal output and
# the start-up record.
set -euo pipefail
program=$1
ini=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e "s|^file_path = .*|file_path = $work/kelvora.log|" "$ini" > "$work/kelvora.ini"
cd "$work"
# With the probe (third argument) preloaded, every LOG_* setenv is recorded with the
# number of threads running then (the sanitizer runtime need not come first for it).
probe=${3:-}
preload=()
if [[ -n $probe ]]; then
    preload=(env LD_PRELOAD="$probe" KELVORA_SETENV_PROBE="$work/setenv.txt"
             ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
fi
KELVORA_INI_PATH="$work/kelvora.ini" KELVORA_QUIT_AFTER_SHOW=1 "${preload[@]}" "$program" \
    >"$work/out" 2>"$work/err"
echo "exit status 0"
if [[ -n $probe ]]; then
    for name in LOG_LEVEL LOG_FORMAT LOG_OUTPUT LOG_FILE_PATH LOG_INCLUDE_STACKTRACE LOG_REDACT_KEYS; do
        grep -qx "$name 1" "$work/setenv.txt" ||
            { echo "$name not set while kelvora was one thread:"; cat "$work/setenv.txt"; exit 1; }
    done
    echo "LOG_* set while kelvora was one thread"
fi
[[ ! -s "$work/out" ]] || { echo "unexpected standard output:"; cat "$work/out"; exit 1; }
grep -Eq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Logging to: ' "$work/err" ||
    { echo "missing Logging to: line"; cat "$work/err"; exit 1; }
if grep -Evq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ' "$work/err"; then
    echo "standard error holds more than standard-log lines:"; cat "$work/err"; exit 1
fi
lines=$(grep -c '"event":"app_start"' "$work/kelvora.log")
[[ "$lines" == 1 ]] || { echo "expected one app_start line, got $lines"; cat "$work/kelvora.log"; exit 1; }
line=$(grep '"event":"app_start"' "$work/kelvora.log")
grep -Eq '^\{"event":"app_start","level":"info","message":"Kelvora starting UI","request_id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}","service":"kelvora","timestamp":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}(\.[0-9]+)?Z"\}$' <<<"$line" ||
    { echo "malformed app_start line: $line"; exit 1; }
echo "app_start: $line"

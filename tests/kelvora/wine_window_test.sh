#!/usr/bin/env bash
# kelvora.exe under Wine, started the way a user starts it, once in English and once in
# Czech (run inside wine-display.sh: virtual display, own prefix, no network):
#   - its window with the catalog's title becomes visible (time printed);
#   - a screenshot of the screen is written for each language;
#   - closing the window ends the program with status 0;
#   - the JSON log is complete and holds "app_start" and a "device_info" record that agrees
#     with what Wine itself reports (host name, Windows version, maker);
#   - the two languages give different pictures (same machine, same layout: only the
#     captions differ; the exact captions are checked by ui_window_test).
# Tools that the program starts can be replaced through KELVORA_WINE_TOOLS, a folder of
# stand-ins named in the file beside kelvora.exe that the program reads instead of the
# system folder (removed again at the end).
#
# Usage: wine_window_test.sh <wine-run.sh> <kelvora.exe> <window_probe.exe> <screenshot folder>
set -euo pipefail
wine_run=$1
kelvora=$2
probe=$3
shots=$4
: "${KELVORA_DISPLAY:?run inside wine-display.sh}"
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$kelvora.tool-folder"' EXIT
if [[ -n "${KELVORA_WINE_TOOLS:-}" ]]; then
    printf 'Z:%s\r\n' "${KELVORA_WINE_TOOLS//\//\\}" >"$kelvora.tool-folder"
fi
status=0
failed() {
    echo "FAILED: $*"
    status=1
}

winpath() { local p=${1//\//\\}; echo "Z:$p"; }
wine_says() { bash "$wine_run" "$@" 2>/dev/null | tr -d '\r'; }
reg_value() {  # name -> the value of that name under CurrentVersion
    wine_says reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v "$1" |
        awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
json_field() {  # line field -> the text value of that field
    sed -nE "s/.*\"$2\":\"([^\"]*)\".*/\\1/p" <<<"$1"
}

# What Wine reports about this machine, asked of Wine's own tools (the DNS host name, as
# the device card shows it; hostname.exe prints the upper-case NetBIOS name).
host=$(wine_says ipconfig /all | sed -n 's/^ *Hostname[ .]*: *//p' | head -n 1)
product=$(reg_value ProductName)
build=$(reg_value CurrentBuildNumber)
echo "Wine reports: host '$host', product '$product', build '$build'"

run_language() {  # language -> checks one start; leaves the screenshot
    local lang=$1 dir="$work/$1"
    mkdir -p "$dir"
    cat >"$dir/kelvora.ini" <<EOF
[global]
language = $lang

[logging]
level = info
format = json
output = file
file_path = $(winpath "$dir/kelvora.log")
EOF
    echo "--- $lang"
    local probe_out="$dir/probe.out" line window_ms="" exit_code=""
    (
        cd "$dir"
        KELVORA_INI_PATH=$(winpath "$dir/kelvora.ini") \
            exec bash "$wine_run" "$probe" Kelvora 90000 "$kelvora" 2>"$dir/program.err"
    ) <"$dir/close" >"$probe_out" &
    local pid=$!
    exec {close_fd}>"$dir/close"
    for _ in $(seq 1200); do  # up to two minutes
        line=$(tr -d '\r' <"$probe_out" | head -n 1)
        [[ -n "$line" ]] && break
        sleep 0.1
    done
    if [[ "$line" == window_ms=* ]]; then
        window_ms=${line#window_ms=}
        echo "window visible after $window_ms ms"
        sleep 2  # let Wine paint the window before the picture is taken
        import -display "$KELVORA_DISPLAY" -window root "$shots/kelvora-wine-$lang.png"
        echo "screenshot: $shots/kelvora-wine-$lang.png"
    else
        failed "$lang: no window: ${line:-nothing from the probe}"
    fi
    echo >&"$close_fd"
    exec {close_fd}>&-
    wait "$pid" || failed "$lang: the probe reports a failure"
    exit_code=$(tr -d '\r' <"$probe_out" | sed -n 's/^exit_code=//p')
    [[ "$exit_code" == 0 ]] || failed "$lang: exit status '${exit_code}' after the window was closed"
    grep -q 'Logging to: ' "$dir/program.err" ||
        failed "$lang: no 'Logging to:' line: $(cat "$dir/program.err")"

    local log="$dir/kelvora.log"
    [[ -s "$log" ]] || { failed "$lang: no log file"; return; }
    [[ $(tail -c 1 "$log" | od -An -c | tr -d ' ') == '\n' ]] || failed "$lang: the log ends inside a line"
    if grep -vqE '^\{.*\}$' "$log"; then
        failed "$lang: a log line is not one JSON object: $(grep -vE '^\{.*\}$' "$log" | head -n 1)"
    fi
    [[ $(grep -c '"event":"app_start","level":"info","message":"Kelvora starting UI"' "$log") == 1 ]] ||
        failed "$lang: expected one app_start record"
    local device
    device=$(grep '"event":"device_info"' "$log" || true)
    [[ $(grep -c . <<<"$device") == 1 && -n "$device" ]] || { failed "$lang: expected one device_info record"; return; }
    echo "device_info: $device"
    [[ "$(json_field "$device" hostname)" == "$host" ]] ||
        failed "$lang: host name '$(json_field "$device" hostname)', Wine says '$host'"
    local version
    version=$(json_field "$device" windows_version)
    [[ "$version" =~ ^Microsoft\ Windows\ .+,\ 64\ bit,\ build\ [0-9]+ ]] ||
        failed "$lang: Windows version '$version' is not 'Microsoft Windows ..., 64 bit, build ...'"
    [[ "$version" == "$product, 64 bit, build $build" || "$version" == "$product, 64 bit, build $build."* ]] ||
        failed "$lang: Windows version '$version', Wine's registry says '$product' build '$build'"
    [[ "$(json_field "$device" manufacturer)" == "The Wine Project" ]] ||
        failed "$lang: manufacturer '$(json_field "$device" manufacturer)'"
}

# Each run reads its "close" line from a FIFO of its own.
for lang in en cs; do
    mkdir -p "$work/$lang"
    mkfifo "$work/$lang/close"
    run_language "$lang"
done

if [[ -f "$shots/kelvora-wine-en.png" && -f "$shots/kelvora-wine-cs.png" ]]; then
    differing=$(compare -metric AE "$shots/kelvora-wine-en.png" "$shots/kelvora-wine-cs.png" null: 2>&1 || true)
    echo "pixels differing between English and Czech: $differing"
    [[ "$differing" =~ ^[0-9]+$ && "$differing" -gt 0 ]] || failed "the Czech window looks like the English one"
fi
exit $status

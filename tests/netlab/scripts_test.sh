#!/usr/bin/env bash
# The quick start's scripts as a user meets them (root; exits 77, skipped, otherwise):
#   1. netlab.sh: options in any order, a wrong option or word named in one line, and
#      `run -- PROGRAM` keeping standard output for the program (the lab's lines on
#      standard error);
#   2. run.sh in its default mode: kelvora in a lab of its own, in a network namespace that
#      is not this one's, on a virtual display; Ctrl-C leaves no namespace, process or
#      folder behind; kelvora ending by itself removes the lab as well;
#   3. run.sh --real-network with a stand-in kelvora that only records its namespace (the
#      real one would ping public hosts): no lab, this machine's namespace;
#   4. run.sh with an unknown option: named, status 2.
# Usage: scripts_test.sh <source root> <Linux build folder with kelvora, jackprobe and netlab_responder>
set -uo pipefail
root=$1
build=$2
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: the network lab needs root"
    exit 77
fi
for tool in dnsmasq Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup.sh installs it)"; exit 77; }
done
export NETLAB_RESPONDER="$build/tools/netlab/netlab_responder"
netlab=(bash "$root/scripts/netlab.sh")
work=$(mktemp -d)
labs_made=()
cleanup() {
    local id
    for id in "${labs_made[@]}"; do
        "${netlab[@]}" down --id "$id" >/dev/null 2>&1
    done
    rm -rf "$work"
}
trap cleanup EXIT
status=0
failed() {
    echo "FAILED: $*"
    status=1
}
new_id() {
    local id
    id="t$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
    labs_made+=("$id")
    echo "$id"
}
# What is left of lab $1 on this machine: namespaces, state and /etc/netns folders.
leftovers() {
    local id=$1
    ip netns list | grep -E "^kvlab-$id-" || true
    ls -d "/run/kelvora-netlab/$id" "/run/kelvora-netlab/$id.lock" /etc/netns/kvlab-"$id"-* 2>/dev/null || true
}
host_ns=$(readlink /proc/self/ns/net)

echo "--- netlab.sh: run keeps standard output for the program"
id=$(new_id)
"${netlab[@]}" run --id "$id" -- echo from-the-program >"$work/out" 2>"$work/err"
[[ $(cat "$work/out") == from-the-program ]] || failed "run: standard output is '$(cat "$work/out")'"
grep -q "^lab $id up in" "$work/err" || failed "run: the lab's lines are not on standard error: $(cat "$work/err")"
grep -q "^lab $id down in" "$work/err" || failed "run: no 'down' line on standard error"
[[ -z $(leftovers "$id") ]] || failed "run left: $(leftovers "$id")"

echo "--- netlab.sh: options in any order, wrong ones named"
id=$(new_id)
"${netlab[@]}" up --id "$id" >/dev/null 2>&1 || failed "up --id $id"
for words in "silence google --id $id" "--id $id restore google" "delay --id $id google 40" \
    "--id=$id silence gateway" "restore gateway --id $id"; do
    # shellcheck disable=SC2086
    "${netlab[@]}" $words >"$work/out" 2>"$work/err" || failed "'$words': $(cat "$work/err")"
done
"${netlab[@]}" status --id "$id" >"$work/out" 2>&1
grep -q "gateway 192.168.77.1: answering" "$work/out" || failed "status after restore gateway: $(cat "$work/out")"
grep -Eq "google.*40" "$work/out" || failed "status does not show google's delay of 40 ms: $(cat "$work/out")"
while IFS='|' read -r words named; do
    # shellcheck disable=SC2086
    code=0
    "${netlab[@]}" $words >"$work/out" 2>"$work/err" || code=$?
    [[ $code == 2 ]] || failed "'$words': status $code, expected 2"
    [[ $(wc -l <"$work/err") == 1 && ! -s $work/out ]] || failed "'$words': not one line: $(cat "$work/err")"
    grep -qF -- "$named" "$work/err" || failed "'$words' does not name $named: $(cat "$work/err")"
done <<EOF
silence google --idd $id|'--idd'
silence google extra --id $id|'extra'
--id $id delay google|needs a far host and milliseconds
--id $id silence nowhere|no far host 'nowhere'
down now --id $id|'now'
--id|--id needs a value
EOF
"${netlab[@]}" down --id "$id" >/dev/null 2>&1
[[ -z $(leftovers "$id") ]] || failed "down left: $(leftovers "$id")"

# Starts run.sh in a session and process group of its own (as a terminal runs it),
# without building: start_run_sh OUTPUT [NAME=VALUE...] [-- RUN.SH-ARGUMENTS...]. Display
# variables are unset unless given.
start_run_sh() {
    local out=$1 settings=()
    shift
    while (($#)) && [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    [[ ${1:-} != -- ]] || shift
    # A background job of this script would start with Ctrl-C ignored, which a shell
    # cannot trap: the signal's default is put back first, as in a terminal.
    setsid python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KELVORA_RUN_NO_BUILD=1 \
        KELVORA_RUN_BUILD_DIR="$build" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/xdg" \
        "${settings[@]}" bash "$root/scripts/run.sh" "$@" >"$out" 2>&1 </dev/null &
    run_pid=$!
}
wait_for_line() {  # file regex seconds
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        grep -Eq "$2" "$1" && return 0
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -Eq "$2" "$1"
}
kelvora_in() {  # namespace: the pids of kelvora in it
    local pid
    for pid in $(ip netns pids "$1" 2>/dev/null); do
        [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$build/src/kelvora/kelvora" ]] && echo "$pid"
    done
}

echo "--- run.sh: kelvora in a lab of its own, on a virtual display; Ctrl-C cleans up"
mkdir -p "$work/tmp" "$work/xdg"
chmod 700 "$work/xdg"
start_run_sh "$work/run.out"
if wait_for_line "$work/run.out" 'kelvora is running' 60; then
    lab=$(sed -nE 's/^kelvora runs in the network lab ([a-z0-9]+)\..*/\1/p' "$work/run.out")
    labs_made+=("$lab")
    # The line names sudo only when run.sh needed it (not as root).
    sudo_word="sudo "
    ((EUID == 0)) && sudo_word=""
    grep -q "meanwhile: ${sudo_word}bash scripts/netlab.sh --id $lab silence google" "$work/run.out" ||
        failed "no line saying how to silence a target"
    grep -q "virtual display" "$work/run.out" || failed "no virtual display line"
    mapfile -t kelvora < <(kelvora_in "kvlab-$lab-client")
    if ((${#kelvora[@]} != 1)); then
        failed "expected one kelvora in kvlab-$lab-client, found ${#kelvora[*]}"
    else
        ns=$(readlink "/proc/${kelvora[0]}/ns/net")
        echo "kelvora ${kelvora[0]}: $ns, this test: $host_ns"
        [[ -n $ns && $ns != "$host_ns" ]] || failed "kelvora runs in this machine's network namespace"
    fi
    xvfb=$(pgrep -P "$run_pid" -x Xvfb || true)
    [[ -n $xvfb ]] || failed "no virtual display started by run.sh"
    kill -INT -- "-$run_pid"  # Ctrl-C: the terminal signals the whole group
    for _ in $(seq 100); do
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$run_pid"
    code=$?
    [[ $code == 0 ]] || failed "run.sh ended with $code after Ctrl-C"
    [[ -z $(leftovers "$lab") ]] || failed "Ctrl-C left: $(leftovers "$lab")"
    for pid in "${kelvora[@]}" $xvfb; do
        kill -0 "$pid" 2>/dev/null && failed "process $pid ($(cat "/proc/$pid/comm")) still runs"
    done
    [[ -z $(ls -A "$work/tmp") ]] || failed "left in the scratch folder: $(ls -A "$work/tmp")"
    grep -q "The network lab $lab is removed" "$work/run.out" || failed "no line saying the lab is removed"
else
    failed "kelvora did not come up in the lab"
fi
cat "$work/run.out"

echo "--- run.sh: kelvora ending by itself removes the lab"
start_run_sh "$work/quit.out" QT_QPA_PLATFORM=offscreen KELVORA_QUIT_AFTER_SHOW=1
wait_for_line "$work/quit.out" 'The network lab .* is removed' 60 || failed "no removal line: $(cat "$work/quit.out")"
wait "$run_pid"
code=$?
[[ $code == 0 ]] || failed "run.sh ended with $code after kelvora closed"
lab=$(sed -nE 's/^kelvora runs in the network lab ([a-z0-9]+)\..*/\1/p' "$work/quit.out")
[[ -n $lab && -z $(leftovers "$lab") ]] || failed "lab '$lab' not removed: $(leftovers "$lab")"

echo "--- run.sh --real-network, with a stand-in kelvora"
fake="$work/fake-build"
mkdir -p "$fake/src/kelvora" "$fake/src/jackprobe"
printf '#!/bin/sh\necho "stand-in jackprobe"\n' >"$fake/src/jackprobe/jackprobe"
printf '#!/bin/sh\nreadlink /proc/self/ns/net >"%s"\n' "$work/fake-ns" >"$fake/src/kelvora/kelvora"
chmod +x "$fake/src/jackprobe/jackprobe" "$fake/src/kelvora/kelvora"
labs_before=$("${netlab[@]}" list)
code=0
QT_QPA_PLATFORM=offscreen KELVORA_RUN_NO_BUILD=1 KELVORA_RUN_BUILD_DIR="$fake" \
    bash "$root/scripts/run.sh" --real-network >"$work/real.out" 2>&1 || code=$?
[[ $code == 0 ]] || failed "--real-network: status $code: $(cat "$work/real.out")"
[[ $(cat "$work/fake-ns" 2>/dev/null) == "$host_ns" ]] || failed "--real-network: not this machine's namespace"
grep -q "network lab" "$work/real.out" && failed "--real-network mentions a lab: $(cat "$work/real.out")"
[[ $("${netlab[@]}" list) == "$labs_before" ]] || failed "--real-network made a lab"

echo "--- run.sh: an unknown option"
rm -f "$work/fake-ns"
code=0
KELVORA_RUN_NO_BUILD=1 KELVORA_RUN_BUILD_DIR="$fake" bash "$root/scripts/run.sh" --real >"$work/out" 2>&1 || code=$?
[[ $code == 2 ]] || failed "unknown option: status $code"
grep -q "unknown option '--real'" "$work/out" || failed "unknown option not named: $(cat "$work/out")"
[[ ! -e $work/fake-ns ]] || failed "kelvora was started despite the unknown option"
exit $status

#!/bin/sh
# Builds the libFuzzer targets of every reader of outside bytes with clang 14 (ASan and
# UBSan) and runs each for a number of seconds (first argument, default 5; CI uses the
# default), as many at a time as there are cores (KELVORA_FUZZ_JOBS to choose). Further
# arguments name the targets to run (default: all). Fails on any finding; crash inputs are
# left in build/fuzz/findings/<target>/.
#   fuzz/run_fuzzers.sh 600 fuzz_ini     # ten minutes of the INI reader
set -eu

targets_all="fuzz_pcapng fuzz_pcap fuzz_lldp fuzz_cdp fuzz_inventory fuzz_cpuinfo
fuzz_device_text fuzz_ini fuzz_ping fuzz_ipconfig fuzz_nltest fuzz_link_speed fuzz_wifi_link
fuzz_resolv_conf fuzz_resolver_state fuzz_proc_net_route fuzz_srv_answer fuzz_pktmon_list"

seconds="${1:-5}"
[ $# -gt 0 ] && shift
targets="${*:-$targets_all}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
    -DKELVORA_BUILD_FUZZ=ON -DKELVORA_BUILD_UI=OFF -DKELVORA_BUILD_TESTS=OFF -DKELVORA_WERROR=ON \
    -DKELVORA_UNITY=ON \
    >/dev/null
# shellcheck disable=SC2086 # the target list is split into words on purpose
cmake --build "$build" -j2 --target $targets
# KELVORA_FUZZ_BUILD_ONLY=1: build the targets, run none (the test script builds them
# beside other tests and runs them later).
[ -n "${KELVORA_FUZZ_BUILD_ONLY:-}" ] && exit 0

# Each target runs its full time; the reports are printed in the list's order at the end.
jobs="${KELVORA_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}"

run_target() {  # target: runs it, writes its report to $build/<target>.report, 1 on a finding
    target=$1
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    # New inputs go to the work folder; the committed seeds stay as they are.
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$root/fuzz/corpus/$target" 2>"$build/$target.log"; then
        {
            echo "== $target for ${seconds}s"
            echo "$target: FINDING (see $build/$target.log and $findings)"
            tail -40 "$build/$target.log"
        } >"$build/$target.report"
        return 1
    fi
    {
        echo "== $target for ${seconds}s"
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
    } >"$build/$target.report"
}

status=0
running=0
pids=""
for target in $targets; do
    rm -f "$build/$target.report"
    run_target "$target" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        # All run for the same time: waiting for the oldest frees a core soon enough.
        set -- $pids
        wait "$1" || status=1
        shift
        pids="$*"
        running=$((running - 1))
    fi
done
for pid in $pids; do
    wait "$pid" || status=1
done
for target in $targets; do
    cat "$build/$target.report" 2>/dev/null || { echo "$target: no report"; status=1; }
done
exit $status

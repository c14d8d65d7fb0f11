#!/bin/sh
# Builds the libFuzzer targets of the discovery tool's decoders and the inventory readers with clang 14 (ASan and
# UBSan) and runs each for a number of seconds (first argument, default 20). Fails on
# any finding; crash inputs are left in build/fuzz/findings/.
set -eu

seconds="${1:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
    -DKELVORA_BUILD_FUZZ=ON -DKELVORA_BUILD_UI=OFF -DKELVORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_pcapng fuzz_pcap fuzz_lldp fuzz_cdp fuzz_inventory -j2

status=0
for target in fuzz_pcapng fuzz_pcap fuzz_lldp fuzz_cdp fuzz_inventory; do
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    echo "== $target for ${seconds}s"
    # New inputs go to the work folder; the committed seeds stay as they are.
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$root/fuzz/corpus/$target" 2>"$build/$target.log"; then
        echo "$target: FINDING (see $build/$target.log and $findings)"
        tail -40 "$build/$target.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
    fi
done
exit $status

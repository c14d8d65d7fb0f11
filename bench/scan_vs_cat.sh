#!/bin/sh
# Wall time of scanning a 25,000-frame capture of 1,500-octet ordinary frames with the
# discovery tool's decoder against `cat file > /dev/null`, warm cache, best of N runs
# (first argument, default 20). Fails when the scan takes twice as long as cat or more.
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
runs="${1:-20}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_BENCH=ON \
    -DKELVORA_BUILD_UI=OFF -DKELVORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target make_bench_capture scan_capture bench_discovery_scan -j2

tmp="$(mktemp -d /tmp/jackprobe-scan-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT INT TERM
capture="$tmp/25000.pcapng"
"$build/bench/make_bench_capture" "$capture" 25000 1500
cat "$capture" >/dev/null  # warm the page cache

# Best wall time in microseconds of a command run $runs times.
best() {
    b=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        s=$(date +%s%N)
        "$@" >/dev/null
        e=$(date +%s%N)
        t=$(((e - s) / 1000))
        if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
        i=$((i + 1))
    done
    echo "$b"
}

cat_us=$(best cat "$capture")
scan_us=$(best "$build/bench/scan_capture" "$capture")
echo "cat file > /dev/null: ${cat_us} us (best of $runs)"
echo "scan:                 ${scan_us} us (best of $runs)"
"$build/bench/bench_discovery_scan" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
if [ "$scan_us" -ge $((2 * cat_us)) ]; then
    echo "the scan takes twice as long as cat or longer"
    exit 1
fi

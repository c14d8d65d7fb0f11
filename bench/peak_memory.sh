#!/bin/sh
# Peak memory of a scan of a ~1 GB capture without discovery frames, measured with
# /usr/bin/time -v and getrusage: 1,500-octet frames (the scan ends after 25,000 of
# them), and 65,535-octet frames (16,000 of them, so the whole file is read), as pcapng
# and as classic pcap. The captures are written to a temporary folder and removed
# afterwards. Fails when a peak reaches 10 MB.
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
frames="${1:-700000}"   # 700,000 blocks of 1,532 octets: about 1.07 GB

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_BENCH=ON \
    -DKELVORA_BUILD_UI=OFF -DKELVORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target make_bench_capture scan_capture -j2

tmp="$(mktemp -d /tmp/jackprobe-peak-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT INT TERM
status=0
measure() {  # frames length [pcap]
    capture="$tmp/big.${3:-pcapng}"
    "$build/bench/make_bench_capture" "$capture" "$1" "$2" ${3:+"$3"}
    ls -l "$capture"
    /usr/bin/time -v "$build/bench/scan_capture" "$capture" 2>"$tmp/time.txt"
    rm -f "$capture"
    peak_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tmp/time.txt")"
    echo "$1 frames of $2 octets (${3:-pcapng}): peak resident memory ${peak_kb} kB"
    if [ "$peak_kb" -ge 10240 ]; then
        echo "peak memory is 10 MB or more"
        status=1
    fi
}
measure "$frames" 1500
measure 16000 65535
measure "$((frames * 1532 / 1516))" 1500 pcap
measure 16000 65535 pcap
exit $status

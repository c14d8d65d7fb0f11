#!/bin/sh
# Peak memory of a scan of a ~1 GB capture without discovery frames (1,500-octet
# frames), measured with /usr/bin/time -v and getrusage. The capture is written to a
# temporary folder and removed afterwards. Fails when the peak reaches 10 MB.
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
frames="${1:-700000}"   # 700,000 blocks of 1,532 octets: about 1.07 GB

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_BENCH=ON \
    -DKELVORA_BUILD_UI=OFF -DKELVORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target make_bench_capture scan_capture -j2

tmp="$(mktemp -d /tmp/jackprobe-peak-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT INT TERM
capture="$tmp/big.pcapng"
"$build/bench/make_bench_capture" "$capture" "$frames" 1500
ls -l "$capture"

/usr/bin/time -v "$build/bench/scan_capture" "$capture" 2>"$tmp/time.txt"
peak_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tmp/time.txt")"
echo "peak resident memory: ${peak_kb} kB"
if [ "$peak_kb" -ge 10240 ]; then
    echo "peak memory is 10 MB or more"
    exit 1
fi

#!/usr/bin/env bash
# Closes kelvora's window while its measurements are still running and checks that the
# process ends at once with status 0 and a complete log. Run inside a private network
# namespace (offline.sh): a veth pair whose default gateway never answers makes every
# ping and name look-up wait for seconds, and no packet leaves the namespace.
set -euo pipefail
program=$1
ip link set lo up
ip link add kvexit0 type veth peer name kvexit1
ip addr add 10.99.0.2/24 dev kvexit0
ip link set kvexit0 up
ip link set kvexit1 up
ip route add default via 10.99.0.1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/kelvora.ini" <<INI
[dns]
test_hosts = example.com
[logging]
format = json
file_path = $work/kelvora.log
INI
cd "$work"
start=$(date +%s%N)
status=0
KELVORA_INI_PATH="$work/kelvora.ini" KELVORA_QUIT_AFTER_SHOW=1 timeout 20 "$program" \
    >"$work/out" 2>"$work/err" || status=$?
end=$(date +%s%N)
echo "exit status $status after $(( (end - start) / 1000000 )) ms"
[[ $status == 0 ]] || { cat "$work/err"; exit 1; }

python3 - "$work/kelvora.log" "$end" <<'PY'
import json, sys, datetime
path, end_ns = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
assert data.endswith(b"\n"), "the log ends inside a line"
events = []
for line in data.decode("utf-8").splitlines():
    events.append(json.loads(line))  # a cut line would not parse
names = [e["event"] for e in events]
print("events:", names)
for wanted in ("app_start", "device_info", "identity_info"):
    assert wanted in names, wanted + " missing"
assert "ping_cycle" not in names, "a ping cycle finished: the test needs slow pings"
start = next(e for e in events if e["event"] == "app_start")["timestamp"]
started = datetime.datetime.fromisoformat(start.rstrip("Z")[:26]).replace(
    tzinfo=datetime.timezone.utc).timestamp()
took = end_ns / 1e9 - started
print(f"from app_start to the end of the process: {took:.2f} s")
# Each ping here waits some four seconds and a cycle pings three targets in turn; the
# window is closed as soon as it is shown, so a process that waited for its measurements
# would live for many seconds. The bound leaves room for a busy machine.
assert took < 2.5, f"window built and closed, yet the process took {took:.2f} s to end"
PY

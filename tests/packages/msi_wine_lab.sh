#!/usr/bin/env bash
# Part of msi_wine_test.sh, run in the client namespace of the network lab: starts the
# installed kelvora.exe (with a Wine server started here, so that Wine's network services
# see the lab) and holds its first network_info, dns_check and ping_cycle records against
# the lab's facts. Environment: NETLAB_ID, KELVORA_LAB_INI (Windows path of the
# configuration), KELVORA_LAB_LOG (the log file it names).
# Usage: msi_wine_lab.sh <wine> <wineserver>
set -uo pipefail
wine=$1
wineserver=$2
here=$(cd "$(dirname "$0")" && pwd)
facts=$(bash "$here/../../scripts/netlab.sh" facts) || { echo "no lab facts"; exit 1; }
fact() { sed -n "s/^$1=//p" <<<"$facts"; }

KELVORA_INI_PATH="$KELVORA_LAB_INI" "$wine" 'C:\Program Files\Kelvora\kelvora.exe' >/dev/null 2>&1 &
program=$!
started=$SECONDS
have() { [[ -f "$KELVORA_LAB_LOG" ]] && grep -q "\"event\":\"$1\"" "$KELVORA_LAB_LOG"; }
until have network_info && have dns_check && have ping_cycle; do
    if ((SECONDS - started > 120)); then
        echo "FAILED: not every record within 120 s; the log:"
        cat "$KELVORA_LAB_LOG" 2>/dev/null
        "$wineserver" -k
        exit 1
    fi
    sleep 1
done
echo "records after $((SECONDS - started)) s"
"$wineserver" -k
{ wait "$program"; } 2>/dev/null

python3 - "$KELVORA_LAB_LOG" "$(fact client_address)" "$(fact resolver)" \
    "$(fact host.microsoft)" "$(fact host.google)" "$(fact host.cloudflare)" <<'EOF'
import json, sys

log, client, resolver = sys.argv[1:4]
delays = [int(h.split()[1]) for h in sys.argv[4:7]]
records = {}
for line in open(log, encoding="utf-8"):
    if line.endswith("\n"):
        r = json.loads(line)
        records.setdefault(r.get("event"), r)
problems = []

def expect(what, got, want):
    print(f"{what}: {got!r}")
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")

net = records["network_info"]
expect("network_info outbound_ip", net.get("outbound_ip"), client)
dns = records["dns_check"]
expect("dns_check dns_servers", dns.get("dns_servers"), [{"address": resolver, "alive": True}])
expect("dns_check hosts", dns.get("hosts"),
       [{"host": "example.com", "success": True}, {"host": "intranet.example.com", "success": False}])
ping = records["ping_cycle"]
for field in ("microsoft_success", "google_success", "cloudflare_success",
              "gateway_configured", "gateway_success"):
    expect(f"ping_cycle {field}", ping.get(field), True)
expect("ping_cycle ping_status", ping.get("ping_status"),
       "fair" if max(delays) >= 150 else "good")
for p in problems:
    print("FAILED: " + p)
sys.exit(1 if problems else 0)
EOF

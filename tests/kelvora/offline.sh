#!/usr/bin/env bash
# Runs a command in a network namespace of its own that has no interface up and no route,
# so that the program's probes (pings, name look-ups, the outbound address) fail on the
# spot and no packet leaves the machine. Exits 77 (skipped) when no namespace can be made.
set -uo pipefail
if [[ $(id -u) == 0 ]] && unshare --net true 2>/dev/null; then
    exec unshare --net -- "$@"
fi
if unshare --user --map-root-user --net true 2>/dev/null; then
    exec unshare --user --map-root-user --net -- "$@"
fi
echo "skipped: cannot make a private network namespace here (needs root or user namespaces)"
exit 77

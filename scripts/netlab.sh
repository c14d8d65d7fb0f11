#!/usr/bin/env bash
# The network lab: a small simulated network of Linux network namespaces in which the
# programs run, so that their pings and name look-ups never leave this machine.
#
#   client namespace --veth-- router namespace --TUN-- far hosts (netlab_responder)
#                              |- the client's default gateway (answers ping itself)
#                              '- DNS resolver (dnsmasq, only the lab's names)
#
# The client has no route except through the router, and the router has no route except
# into its TUN device, where the responder answers echo requests for the far hosts after
# each host's delay and drops everything else. Every name made in the shared parts of the
# system (namespaces, /etc/netns folders, the state folder) carries the lab's id, so labs
# of different ids run side by side. Needs root.
#
# Usage: netlab.sh <command> [--id ID] [arguments]   (--id may come anywhere before "--")
#   up                      build a lab (a new random id unless --id or NETLAB_ID is given)
#   down                    remove the lab, also what a crashed or interrupted run left
#   run -- CMD...           build a lab, run CMD in its client namespace, remove the lab
#   exec -- CMD...          run CMD in the client namespace of a running lab
#   status                  what exists of the lab, and the far hosts' state
#   facts                   the lab's addresses and names as key=value lines
#   delay HOST MS           make a far host answer after MS milliseconds
#   silence HOST|gateway    make a far host (or the gateway) stop answering pings
#   restore HOST|gateway    make it answer again
#   list                    the ids of the labs on this machine
# Without --id, commands other than up and run act on the only lab there is.
# NETLAB_RESPONDER names the responder program (default: the Linux build's).
set -Eeuo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# One folder and one lock file per lab; the folder holding them stays, as labs of other
# ids may be coming up or going down at the same moment.
state_root=/run/kelvora-netlab
responder=${NETLAB_RESPONDER:-$root/build/linux/tools/netlab/netlab_responder}

# The lab's plan. Addresses live inside the lab's own namespaces, so every lab uses the
# same ones without clashing with each other or with the machine's networks.
client_address=192.168.77.10
gateway_address=192.168.77.1
lan_prefix=24
resolver_address=172.16.53.53
lab_domain=corp.example.test
# Far hosts: short name, address, delay in milliseconds, DNS name ("-" for none).
far_hosts=(
    "microsoft 203.0.113.10 20 www.microsoft.com"
    "google 8.8.8.8 80 -"
    "cloudflare 1.1.1.1 200 -"
    "login 203.0.113.20 30 login.microsoftonline.com"
    "dc 10.20.0.10 5 dc1.$lab_domain"
)
# Further names the resolver answers. Of the test host names of examples/kelvora.ini
# example.com resolves and intranet.example.com does not, as on most real networks. Any
# other name is answered with NXDOMAIN.
extra_names=(
    "example.com 203.0.113.80"
)

die() {
    echo "netlab: $*" >&2
    exit 2
}

usage() {
    sed -n '/^# Usage:/,/^# NETLAB_RESPONDER/s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

now_ms() {
    date +%s%3N
}

# --- names of one lab ------------------------------------------------------------------

set_names() {  # id
    id=$1
    [[ $id =~ ^[a-z0-9]{1,10}$ ]] || die "a lab id is 1 to 10 lower-case letters or digits: '$id'"
    client_ns=kvlab-$id-client
    router_ns=kvlab-$id-router
    client_if=kvl${id}c
    router_if=kvl${id}r
    tun_if=kvl${id}t
    state=$state_root/$id
    netns_etc=/etc/netns/$client_ns
    lock_file=$state_root/$id.lock
}

new_id() {
    local id
    # Six hexadecimal digits from three random bytes: always six characters.
    id=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    [[ ${#id} -eq 6 ]] || die "could not make a lab id"
    echo "$id"
}

# The labs on this machine: state folders and namespaces alike.
lab_ids() {
    {
        if [[ -d $state_root ]]; then
            find "$state_root" -mindepth 1 -maxdepth 1 -type d -printf '%f\n'
        fi
        ip netns list 2>/dev/null | sed -nE 's/^kvlab-([a-z0-9]+)-(client|router).*/\1/p'
    } | sort -u
}

# The id for a command on an existing lab: --id, NETLAB_ID, or the only lab there is.
pick_id() {  # given-id
    if [[ -n $1 ]]; then
        echo "$1"
        return
    fi
    local ids
    mapfile -t ids < <(lab_ids)
    case ${#ids[@]} in
        1) echo "${ids[0]}" ;;
        0) die "no lab is up" ;;
        *) die "several labs are up (${ids[*]}); choose one with --id" ;;
    esac
}

require_root() {
    [[ $(id -u) -eq 0 ]] || die "the lab needs root (network namespaces); run it with sudo"
}

lock() {
    mkdir -p "$state_root"
    exec 9>"$lock_file"
    flock -w 30 9 || die "lab $id is busy (another netlab.sh holds $lock_file)"
}

# --- far hosts -------------------------------------------------------------------------

host_field() {  # name field-number
    local entry f
    for entry in "${far_hosts[@]}"; do
        read -r -a f <<<"$entry"
        if [[ ${f[0]} == "$1" || ${f[1]} == "$1" ]]; then
            echo "${f[$2]}"
            return 0
        fi
    done
    return 1
}

control() {  # command words...
    "$responder" control "$state/control.sock" "$@"
}

# --- building and removing -------------------------------------------------------------

# Whether a process runs (a zombie waiting for its parent to collect it does not).
running() {  # pid
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

pid_alive() {  # pid-file
    [[ -s $1 ]] && running "$(cat "$1")"
}

lab_exists() {
    [[ -d $state || -d $netns_etc || -e /run/netns/$client_ns || -e /run/netns/$router_ns ]]
}

# Ends processes the lab started: TERM, then KILL what still runs after two seconds.
end_processes() {  # pid...
    local pid i left
    (($#)) || return 0
    kill -TERM "$@" 2>/dev/null || true
    for ((i = 0; i < 40; i++)); do
        left=()
        for pid in "$@"; do
            running "$pid" && left+=("$pid")
        done
        ((${#left[@]})) || return 0
        set -- "${left[@]}"
        sleep 0.05
    done
    kill -KILL "$@" 2>/dev/null || true
}

teardown() {
    local f ns pids
    mapfile -t pids < <(
        {
            for f in "$state/responder.pid" "$state/dnsmasq.pid"; do
                if pid_alive "$f"; then
                    cat "$f"
                fi
            done
            # Whatever else still runs inside the lab (a program started with exec) ends too.
            for ns in "$client_ns" "$router_ns"; do
                if [[ -e /run/netns/$ns ]]; then
                    ip netns pids "$ns" 2>/dev/null
                fi
            done
        } | sort -u
    )
    end_processes "${pids[@]}"
    ip -n "$router_ns" link del "$tun_if" 2>/dev/null || true
    ip -n "$router_ns" link del "$router_if" 2>/dev/null || true
    for ns in "$client_ns" "$router_ns"; do
        if [[ -e /run/netns/$ns ]]; then
            ip netns del "$ns" 2>/dev/null || true
        fi
        rm -rf "/etc/netns/$ns"
    done
    rm -rf "$state"
    rm -f "$lock_file"
}

in_router() {
    ip netns exec "$router_ns" "$@"
}

in_client() {
    ip netns exec "$client_ns" "$@"
}

write_resolver_config() {
    local entry f name address
    {
        echo "# dnsmasq of lab $id: the lab's names only, no upstream servers, no DHCP."
        echo "no-resolv"
        echo "no-poll"
        echo "no-hosts"
        echo "bind-interfaces"
        echo "listen-address=$resolver_address"
        echo "port=53"
        echo "pid-file=$state/dnsmasq.pid"
        echo "log-facility=$state/dnsmasq.log"
        echo "log-queries"
        for entry in "${far_hosts[@]}"; do
            read -r -a f <<<"$entry"
            if [[ ${f[3]} != - ]]; then
                echo "host-record=${f[3]},${f[1]}"
            fi
        done
        for entry in "${extra_names[@]}"; do
            read -r name address <<<"$entry"
            echo "host-record=$name,$address"
        done
        echo "srv-host=_ldap._tcp.dc._msdcs.$lab_domain,dc1.$lab_domain,389,0,100"
        # Every other name is this server's own and does not exist.
        echo "local=/#/"
    } >"$state/dnsmasq.conf"
}

# What `ip netns exec` puts in place of the machine's files for the client.
write_client_etc() {
    mkdir -p "$netns_etc"
    printf 'nameserver %s\noptions timeout:2 attempts:2\n' "$resolver_address" \
        >"$netns_etc/resolv.conf"
    printf '127.0.0.1\tlocalhost\n::1\tlocalhost\n' >"$netns_etc/hosts"
    # Names are looked up in the hosts file above and the lab's resolver, never through
    # a service of the machine (systemd-resolved, mDNS) that would ask the real network.
    if [[ -r /etc/nsswitch.conf ]]; then
        sed -E 's/^hosts:.*/hosts: files dns/' /etc/nsswitch.conf >"$netns_etc/nsswitch.conf"
    fi
    grep -q '^hosts:' "$netns_etc/nsswitch.conf" 2>/dev/null ||
        echo 'hosts: files dns' >>"$netns_etc/nsswitch.conf"
}

write_facts() {
    local entry f
    {
        echo "id=$id"
        echo "client_namespace=$client_ns"
        echo "router_namespace=$router_ns"
        echo "client_interface=$client_if"
        echo "client_address=$client_address"
        echo "prefix=$lan_prefix"
        echo "gateway=$gateway_address"
        echo "resolver=$resolver_address"
        echo "domain=$lab_domain"
        for entry in "${far_hosts[@]}"; do
            read -r -a f <<<"$entry"
            echo "host.${f[0]}=${f[1]} ${f[2]} ${f[3]}"
        done
        for entry in "${extra_names[@]}"; do
            read -r -a f <<<"$entry"
            echo "name.${f[0]}=${f[1]}"
        done
    } >"$state/facts"
}

# Waits up to five seconds for a command to succeed.
wait_for() {  # what command...
    local what=$1 i
    shift
    for ((i = 0; i < 50; i++)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "netlab: $what did not come up" >&2
    return 1
}

build_lab() {
    local entry f specs=()
    ip netns add "$client_ns"
    ip netns add "$router_ns"
    ip -n "$client_ns" link set lo up
    ip -n "$router_ns" link set lo up

    # The wire between client and router, made inside the router's namespace.
    ip -n "$router_ns" link add "$router_if" type veth peer name "$client_if" netns "$client_ns"
    ip -n "$router_ns" addr add "$gateway_address/$lan_prefix" dev "$router_if"
    ip -n "$client_ns" addr add "$client_address/$lan_prefix" dev "$client_if"
    ip -n "$router_ns" link set "$router_if" up
    ip -n "$client_ns" link set "$client_if" up
    ip -n "$client_ns" route add default via "$gateway_address" dev "$client_if"
    # Unprivileged programs in the client may ping, as on a desktop.
    in_client sysctl -q -w net.ipv4.ping_group_range="0 2147483647"

    # The router: forwards, holds the resolver's address, sends everything else into the
    # TUN device of the far hosts.
    in_router sysctl -q -w net.ipv4.ip_forward=1
    in_router sysctl -q -w net.ipv4.conf.all.rp_filter=0
    ip -n "$router_ns" addr add "$resolver_address/32" dev lo
    ip -n "$router_ns" tuntap add dev "$tun_if" mode tun
    ip -n "$router_ns" link set "$tun_if" up
    ip -n "$router_ns" route add default dev "$tun_if"

    for entry in "${far_hosts[@]}"; do
        read -r -a f <<<"$entry"
        specs+=("${f[0]}=${f[1]}/${f[2]}")
    done
    setsid ip netns exec "$router_ns" "$responder" serve "$tun_if" "$state/control.sock" \
        "${specs[@]}" </dev/null >"$state/responder.log" 2>&1 9>&- &
    echo $! >"$state/responder.pid"

    write_resolver_config
    write_client_etc
    # dnsmasq writes its own pid file (dnsmasq.pid) once it is listening.
    setsid ip netns exec "$router_ns" dnsmasq --keep-in-foreground --conf-file="$state/dnsmasq.conf" \
        </dev/null >"$state/dnsmasq.out" 2>&1 9>&- &

    wait_for "the far hosts' responder" control show
    wait_for "the resolver" in_client getent ahostsv4 www.microsoft.com
    write_facts
}

print_lab() {
    local entry f
    echo "lab $id:"
    echo "  client  namespace $client_ns, $client_if $client_address/$lan_prefix," \
        "default route via $gateway_address"
    echo "  router  namespace $router_ns, $router_if $gateway_address/$lan_prefix (gateway)," \
        "TUN $tun_if"
    echo "  resolver $resolver_address (dnsmasq), /etc/netns/$client_ns/resolv.conf"
    echo "  far hosts (answered by netlab_responder on $tun_if):"
    for entry in "${far_hosts[@]}"; do
        read -r -a f <<<"$entry"
        printf '    %-11s %-14s %4s ms  %s\n' "${f[0]}" "${f[1]}" "${f[2]}" \
            "$([[ ${f[3]} == - ]] || echo "${f[3]}")"
    done
    echo "  further names: $(printf '%s, ' "${extra_names[@]%% *}")_ldap._tcp.dc._msdcs.$lab_domain (SRV)"
    echo "  run a program inside: $0 exec --id $id -- PROGRAM"
    echo "  remove it:            $0 down --id $id"
}

# --- commands --------------------------------------------------------------------------

# Clean-up after a failure or an interruption. Further signals (a second Ctrl-C, or the
# same signal sent to the whole process group as well) must not cut it short.
abandon_up() {  # exit-status
    trap '' INT TERM HUP
    trap - ERR
    echo "netlab: building lab $id failed or was interrupted; removing it" >&2
    local log
    for log in "$state/responder.log" "$state/dnsmasq.out"; do
        if [[ -s $log ]]; then
            echo "--- ${log##*/}:" >&2
            tail -n 20 "$log" >&2
        fi
    done
    teardown
    exit "$1"
}

abandon_run() {
    trap '' INT TERM HUP
    [[ -z ${child:-} ]] || end_processes "$child"
    lock
    teardown
    exit 130
}

cmd_up() {
    require_root
    command -v dnsmasq >/dev/null || die "dnsmasq is missing (bash scripts/setup.sh installs it)"
    [[ -x $responder ]] || die "no responder at $responder (bash scripts/build.sh linux builds it)"
    [[ -c /dev/net/tun ]] || die "this machine has no TUN devices (/dev/net/tun)"
    lock
    if lab_exists; then
        if pid_alive "$state/responder.pid" && [[ -e /run/netns/$client_ns ]]; then
            die "lab $id is already up"
        fi
        echo "netlab: removing what an earlier run of lab $id left behind"
        teardown
        lock
    fi
    local start
    start=$(now_ms)
    # Interrupted or failed half way: remove what was built.
    trap 'abandon_up 1' ERR
    trap 'abandon_up 130' INT TERM HUP
    mkdir -p "$state"
    build_lab
    trap - ERR INT TERM HUP
    print_lab
    echo "lab $id up in $(($(now_ms) - start)) ms"
}

cmd_down() {
    require_root
    lock
    local start
    start=$(now_ms)
    if ! lab_exists; then
        rm -f "$lock_file"
        echo "lab $id: nothing to remove"
        return 0
    fi
    teardown
    echo "lab $id down in $(($(now_ms) - start)) ms"
}

cmd_run() {
    (($#)) || die "run needs a command: run -- CMD..."
    # The lab's own lines go to standard error: standard output is the program's.
    cmd_up >&2
    exec 9>&-
    local child status=0
    # Interrupted: end the command and remove the lab. The command runs in the background
    # so that a signal reaches this trap at once (a background command does not see the
    # terminal's Ctrl-C itself; the trap ends it); its standard input stays the caller's.
    trap abandon_run INT TERM HUP
    ip netns exec "$client_ns" "$@" <&0 &
    child=$!
    wait "$child" || status=$?
    trap - INT TERM HUP
    cmd_down >&2
    return "$status"
}

cmd_exec() {
    require_root
    (($#)) || die "exec needs a command: exec -- CMD..."
    [[ -e /run/netns/$client_ns ]] || die "lab $id is not up"
    exec ip netns exec "$client_ns" "$@"
}

cmd_status() {
    local ns
    echo "lab $id:"
    for ns in "$client_ns" "$router_ns"; do
        if [[ -e /run/netns/$ns ]]; then
            echo "  namespace $ns: present"
        else
            echo "  namespace $ns: missing"
        fi
    done
    pid_alive "$state/responder.pid" && echo "  responder: running" || echo "  responder: not running"
    pid_alive "$state/dnsmasq.pid" && echo "  resolver: running" || echo "  resolver: not running"
    if [[ -e /run/netns/$router_ns ]]; then
        if [[ $(in_router sysctl -n net.ipv4.icmp_echo_ignore_all) == 1 ]]; then
            echo "  gateway $gateway_address: silent"
        else
            echo "  gateway $gateway_address: answering"
        fi
    fi
    if pid_alive "$state/responder.pid"; then
        control show | sed 's/^/  /'
    fi
}

cmd_facts() {
    [[ -r $state/facts ]] || die "lab $id is not up"
    cat "$state/facts"
}

cmd_far_host() {  # command host [ms]
    local verb=$1 host=$2
    [[ -e /run/netns/$router_ns ]] || die "lab $id is not up"
    if [[ $host == gateway || $host == "$gateway_address" ]]; then
        case $verb in
            silence) in_router sysctl -q -w net.ipv4.icmp_echo_ignore_all=1 ;;
            restore) in_router sysctl -q -w net.ipv4.icmp_echo_ignore_all=0 ;;
            *) die "the gateway answers at once; only silence and restore apply to it" ;;
        esac
        echo "gateway $gateway_address: $([[ $verb == silence ]] && echo silent || echo answering)"
        return 0
    fi
    host_field "$host" 0 >/dev/null ||
        die "no far host '$host'; the far hosts are:$(printf ' %s' "${far_hosts[@]%% *}") and gateway"
    control "$@"
}

# The words a command takes: exactly `count` of them, described as `what`; a missing or
# an extra one is named.
expect_words() {  # command count what words...
    local command=$1 count=$2 what=$3
    shift 3
    if (($# < count)); then
        die "$command needs $what"
    fi
    if (($# > count)); then
        shift "$count"
        die "unexpected argument '$1' for $command${what:+ (it takes $what)}"
    fi
}

main() {
    local command="" given_id=${NETLAB_ID:-} words=()
    # Options and words in any order; for run and exec the program starts after "--" or
    # with the first word after the command.
    while (($#)); do
        case $1 in
            --id)
                (($# >= 2)) || die "--id needs a value"
                given_id=$2
                shift 2
                ;;
            --id=*)
                given_id=${1#--id=}
                shift
                ;;
            -h | --help) usage ;;
            --)
                shift
                words+=("$@")
                break
                ;;
            -*) die "unknown option '$1' (the one option is --id ID)" ;;
            *)
                if [[ -z $command ]]; then
                    command=$1
                    shift
                elif [[ $command == run || $command == exec ]]; then
                    words+=("$@")
                    break
                else
                    words+=("$1")
                    shift
                fi
                ;;
        esac
    done
    [[ -n $command ]] || usage
    set -- "${words[@]}"
    case $command in
        up | run)
            [[ -n $given_id ]] || given_id=$(new_id)
            set_names "$given_id"
            ;;
        list) expect_words list 0 "" "$@"; lab_ids; return 0 ;;
        down | exec | status | facts | delay | silence | restore)
            require_root
            given_id=$(pick_id "$given_id")
            set_names "$given_id"
            ;;
        help) usage ;;
        *) die "unknown command '$command' (up, down, run, exec, status, facts, delay, silence, restore, list)" ;;
    esac
    case $command in
        up) expect_words up 0 "" "$@"; cmd_up ;;
        down) expect_words down 0 "" "$@"; cmd_down ;;
        run) cmd_run "$@" ;;
        exec) cmd_exec "$@" ;;
        status) expect_words status 0 "" "$@"; cmd_status ;;
        facts) expect_words facts 0 "" "$@"; cmd_facts ;;
        delay) expect_words delay 2 "a far host and milliseconds" "$@"; cmd_far_host delay "$1" "$2" ;;
        silence | restore) expect_words "$command" 1 "one far host or gateway" "$@"; cmd_far_host "$command" "$1" ;;
    esac
}

main "$@"

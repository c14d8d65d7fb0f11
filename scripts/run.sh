#!/usr/bin/env bash
# The quick start: builds the programs (Linux configuration), shows what jackprobe decodes
# from the shipped sample capture, and starts kelvora with the example configuration.
#
# Usage: run.sh [--real-network]
#   (default)        kelvora runs inside a network lab of its own (scripts/netlab.sh): its
#                    pings and name look-ups never leave this machine. The lab needs root
#                    (sudo is used when not root); kelvora itself runs as the calling user.
#                    The lab is removed when kelvora ends or on Ctrl-C.
#   --real-network   kelvora runs on this machine's own network (it pings public hosts).
#
# Without a display kelvora runs on a virtual one (Xvfb): a screenshot is taken once its
# window is up and its path printed. Ctrl-C stops it.
#
# For the tests of this script: KELVORA_RUN_NO_BUILD=1 skips the build, and
# KELVORA_RUN_BUILD_DIR names the folder holding the built programs (default build/linux).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KELVORA_RUN_BUILD_DIR:-$root/build/linux}"

usage() {
    sed -n '/^# Usage:/,/^#   --real-network/s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

real_network=""
for arg in "$@"; do
    case $arg in
        --real-network) real_network=1 ;;
        -h | --help) usage ;;
        *) echo "run.sh: unknown option '$arg'" >&2; usage ;;
    esac
done

if [[ -z ${KELVORA_RUN_NO_BUILD:-} ]]; then
    echo "Building kelvora, kelvora-cli, jackprobe and the network lab's netlab_responder" \
        "(Linux, Release): the first build takes about 6 minutes on two idle cores, later" \
        "ones only what changed."
    "$root/scripts/build.sh" linux kelvora kelvora-cli jackprobe netlab_responder
fi

echo
echo "jackprobe, the technician's tool that tells which switch port, switch and VLAN a" \
    "computer is plugged into, decoding the shipped sample capture:"
"$build/src/jackprobe/jackprobe" "$root/samples/jackprobe/discovery-sample.pcapng"
echo

export KELVORA_INI_PATH="${KELVORA_INI_PATH:-$root/examples/kelvora.ini}"
cd "$root"

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi
netlab=(bash "$root/scripts/netlab.sh")
lab_id=""
tmp=$(mktemp -d)
xvfb_pid=""
kelvora_pid=""

# Ends what this script started: kelvora, the lab (with whatever still runs in it), the
# virtual display and the scratch folder. A second Ctrl-C does not cut it short.
cleanup() {
    trap '' INT TERM HUP
    set +e
    if [[ -n $kelvora_pid ]]; then
        kill -TERM "$kelvora_pid" 2>/dev/null
        wait "$kelvora_pid" 2>/dev/null
    fi
    if [[ -n $lab_id ]]; then
        $sudo "${netlab[@]}" down --id "$lab_id" >/dev/null 2>"$tmp/down.err" ||
            { echo "removing the network lab $lab_id failed:" >&2; cat "$tmp/down.err" >&2; }
        echo "The network lab $lab_id is removed."
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'echo; echo "stopping kelvora"; exit 0' INT TERM HUP

# The display: the caller's, or a virtual one.
virtual=""
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    source "$root/scripts/virtual-display.sh"
    start_virtual_display "$tmp"
    xvfb_pid=$virtual_display_pid
    export DISPLAY=$virtual_display
    virtual=1
    echo "No display found: kelvora runs on the virtual display $DISPLAY (Xvfb)."
fi

kelvora_program="$build/src/kelvora/kelvora"
if [[ -n $real_network ]]; then
    echo "kelvora runs on this machine's own network: it pings 8.8.8.8, 1.1.1.1 and Microsoft's hosts."
    "$kelvora_program" &
    kelvora_pid=$!
else
    # Six hexadecimal digits from three random bytes (a filter over a few random bytes
    # kept fewer than six characters about one time in nine).
    lab_id=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    [[ ${#lab_id} -eq 6 ]] || { echo "run.sh: could not make a lab id" >&2; exit 1; }
    lab_id="run$lab_id"
    echo "Bringing up the network lab $lab_id (simulated hosts on this machine; nothing leaves it)..."
    if ! $sudo env NETLAB_RESPONDER="$build/tools/netlab/netlab_responder" \
        "${netlab[@]}" up --id "$lab_id" >"$tmp/up.out" 2>&1; then
        cat "$tmp/up.out" >&2
        lab_id=""  # netlab.sh removed what it had built
        exit 1
    fi
    # kelvora runs as the calling user inside the lab's client namespace; sudo passes on
    # only what is named here.
    as_user=()
    if [[ -n $sudo ]]; then
        as_user=(setpriv "--reuid=$(id -u)" "--regid=$(id -g)" --init-groups)
    fi
    environment=(HOME="$HOME" PATH="$PATH" LANG="${LANG:-C.UTF-8}" KELVORA_INI_PATH="$KELVORA_INI_PATH")
    for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY XDG_RUNTIME_DIR QT_QPA_PLATFORM \
        $(compgen -e | grep -E '^(KELVORA|LOG)_' || true); do
        if [[ -n ${!name:-} ]]; then
            environment+=("$name=${!name}")
        fi
    done
    $sudo "${netlab[@]}" exec --id "$lab_id" -- "${as_user[@]}" env "${environment[@]}" \
        "$kelvora_program" &
    kelvora_pid=$!
    echo "kelvora runs in the network lab $lab_id. To make a target slow or silent meanwhile:" \
        "${sudo:+sudo }bash scripts/netlab.sh --id $lab_id silence google (or delay google 500; restore google)"
fi

if [[ -n $virtual ]]; then
    for _ in $(seq 300); do  # up to 30 s
        xwininfo -root -tree 2>/dev/null | grep -q '"Kelvora"' && break
        if ! kill -0 "$kelvora_pid" 2>/dev/null; then
            wait "$kelvora_pid" || true
            kelvora_pid=""
            echo "kelvora ended before its window was shown" >&2
            exit 1
        fi
        sleep 0.1
    done
    sleep 1  # let the window paint
    shots="$root/build/screenshots"
    mkdir -p "$shots"
    shot="$shots/kelvora-$(date +%Y%m%d-%H%M%S).png"
    if import -window root "$shot" 2>/dev/null; then
        echo "Its window is up; a screenshot of it: $shot"
    else
        echo "Its window is up; the screenshot failed." >&2
    fi
fi
echo "kelvora is running. Press Ctrl-C to stop it."
status=0
wait "$kelvora_pid" || status=$?
kelvora_pid=""
exit "$status"

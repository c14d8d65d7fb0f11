#!/usr/bin/env bash
# Installs every package the project needs to build, run and test, on Debian 12.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build git pkg-config clang-format lld
    # desktop program (the host's Qt tools also serve the Windows cross build of it)
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core
    # libraries
    nlohmann-json3-dev libpcap-dev
    # tests, benchmarks, fuzzing
    googletest libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev libfuzzer-14-dev
    python3
    # the second font set of the look tests (Liberation Sans, Noto Sans Mono)
    fonts-liberation2 fonts-noto-mono
    # Windows cross build and its test runner (with Wine's Windows fonts for the window)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
    fonts-wine xz-utils
    # tools the programs and their tests start, and the network lab's resolver
    iputils-ping iproute2 util-linux procps dnsmasq-base
    # the ticket button's handler for mailto: addresses on Linux (xdg-open)
    xdg-utils
    # looking at the program: virtual display, window list, screenshots
    xvfb xauth x11-utils imagemagick
    # the window as screen readers see it: a D-Bus session, the accessibility bus (AT-SPI)
    # and its Python bindings
    dbus-daemon at-spi2-core python3-pyatspi
    # packages: the MSI (wixl), the zip, the .deb and its checks
    wixl msitools zip unzip lintian desktop-file-utils appstream
)

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Another installation (unattended upgrades, a second terminal) may hold the package lock:
# wait for it, up to ten minutes, instead of failing at once.
lock_wait_seconds=${KELVORA_APT_LOCK_WAIT:-600}
apt_get() {
    local deadline=$((SECONDS + lock_wait_seconds)) log said=""
    log=$(mktemp)
    while true; do
        if $sudo env DEBIAN_FRONTEND=noninteractive apt-get \
            -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" 2>"$log"; then
            cat "$log" >&2
            rm -f "$log"
            return 0
        fi
        if ! grep -qE 'Could not get lock|Unable to lock|is held by process' "$log" || ((SECONDS >= deadline)); then
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        [[ -n "$said" ]] || echo "waiting for the package lock held by another installation (up to ${lock_wait_seconds} s)..." >&2
        said=1
        sleep 5
    done
}

if ((${#missing[@]})); then
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
fi

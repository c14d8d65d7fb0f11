#!/usr/bin/env bash
# Installs every package the project needs to build, run and test, on Debian 12.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build git pkg-config clang-format
    # desktop program
    qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
    # libraries
    nlohmann-json3-dev libpcap-dev
    # tests, benchmarks, fuzzing
    googletest libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev libfuzzer-14-dev
    # Windows cross build and its test runner
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
    # tools the programs and their tests start, and the network lab's resolver
    iputils-ping iproute2 util-linux procps dnsmasq-base
    # looking at the program
    xvfb xauth imagemagick
)

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

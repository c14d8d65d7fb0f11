#!/usr/bin/env bash
# Configures and builds one configuration: linux (default), windows, asan or fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-linux}
build="$root/build/$config"
case "$config" in
    linux)
        args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BUILD_BENCH=ON) ;;
    asan)
        args=(-DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON -DKELVORA_BUILD_UI=OFF) ;;
    windows)
        args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
              "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake") ;;
    *)
        echo "unknown configuration: $config" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build"

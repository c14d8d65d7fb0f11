#!/usr/bin/env bash
# Configures and builds one configuration: linux (default), asan or windows.
# Usage: build.sh [linux|asan|windows] [target...]   (no target: everything)
#   linux    Release with the benchmarks
#   asan     Debug with AddressSanitizer and UndefinedBehaviorSanitizer, widgets included;
#            line tables only (-g1): the sanitizers' reports keep their files, lines and
#            functions, and the build spends less time writing debug information
#   windows  RelWithDebInfo cross build with MinGW-w64, kelvora.exe included (Qt for Windows
#            from scripts/qt-windows-prefix.sh); its tests run under Wine; line tables only
#            (-g1), enough for Wine's backtraces to name files and lines
# Warnings are errors in these builds (KELVORA_WERROR); sources are compiled in batches
# (KELVORA_UNITY).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-linux}
shift || true
build="$root/build/$config"
args=(-DKELVORA_WERROR=ON -DKELVORA_UNITY=ON)
case "$config" in
    linux)
        args+=(-DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_BENCH=ON) ;;
    asan)
        args+=(-DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
               "-DCMAKE_C_FLAGS_DEBUG=-g1") ;;
    windows)
        qt_prefix=$(bash "$root/scripts/qt-windows-prefix.sh" "$build")
        args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
               "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
               "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake"
               "-DKELVORA_QT_WINDOWS_PREFIX=$qt_prefix") ;;
    *)
        echo "unknown configuration: $config" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$build" -G Ninja "${args[@]}" >/dev/null
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build "$build" "${targets[@]}"

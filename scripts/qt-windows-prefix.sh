#!/usr/bin/env bash
# Prints the Qt for Windows prefix that the cross build of kelvora.exe uses (static Qt
# 6.4.2 for MinGW-w64, built from Debian's qt6-base). Looked for in this order:
#   1. the folder named by KELVORA_QT_WINDOWS_PREFIX;
#   2. the prebuilt archive in ../shared/qt-windows/ beside the repository (as in CI),
#      unpacked once into <build folder>/qt-windows after its checksum is checked;
#   3. scripts/build-qt-windows.sh, which builds the same prefix from Debian's source
#      package into a cache folder (about 32 minutes on two cores, once).
# Usage: qt-windows-prefix.sh <build folder>. Notes go to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: qt-windows-prefix.sh <build folder>}

archive_name=qt6.4.2-widgets-mingw64-static.tar.xz
archive_sha256=1eaaeb3b21b6d76ce757b7b7e820147cca7bbf79844097e1653515adc9c4501e
unpacked_name=qt6.4.2-mingw64

is_prefix() {
    [[ -f "$1/lib/cmake/Qt6/Qt6Config.cmake" && -f "$1/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]]
}

if [[ -n "${KELVORA_QT_WINDOWS_PREFIX:-}" ]]; then
    if ! is_prefix "$KELVORA_QT_WINDOWS_PREFIX"; then
        echo "KELVORA_QT_WINDOWS_PREFIX=$KELVORA_QT_WINDOWS_PREFIX holds no Qt 6 Widgets" >&2
        exit 1
    fi
    echo "$KELVORA_QT_WINDOWS_PREFIX"
    exit 0
fi

# ../shared beside the repository; in a git worktree also beside the main checkout.
archive=""
parents=("$(dirname "$root")")
if common=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
    parents+=("$(dirname "$(dirname "$common")")")
fi
for parent in "${parents[@]}"; do
    if [[ -f "$parent/shared/qt-windows/$archive_name" ]]; then
        archive="$parent/shared/qt-windows/$archive_name"
        break
    fi
done
if [[ -n "$archive" ]]; then
    target="$build/qt-windows"
    stamp="$target/$unpacked_name.sha256"
    if [[ -f "$stamp" && "$(cat "$stamp")" == "$archive_sha256" ]] && is_prefix "$target/$unpacked_name"; then
        echo "$target/$unpacked_name"
        exit 0
    fi
    echo "unpacking Qt for Windows from $archive" >&2
    actual=$(sha256sum "$archive" | cut -d' ' -f1)
    if [[ "$actual" != "$archive_sha256" ]]; then
        echo "checksum mismatch for $archive: expected $archive_sha256, got $actual" >&2
        exit 1
    fi
    rm -rf "$target"
    mkdir -p "$target"
    tar -xJf "$archive" -C "$target"
    is_prefix "$target/$unpacked_name" || { echo "$archive holds no Qt prefix" >&2; exit 1; }
    echo "$archive_sha256" >"$stamp"
    echo "$target/$unpacked_name"
    exit 0
fi

echo "no Qt for Windows given and no $archive_name in ${parents[*]/%//shared/qt-windows}: building it from Debian's qt6-base" >&2
exec bash "$root/scripts/build-qt-windows.sh"

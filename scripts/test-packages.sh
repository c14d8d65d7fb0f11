#!/usr/bin/env bash
# Builds the packages from the Linux and Windows build folders (scripts/package.sh; the
# programs are not compiled again when they are up to date) and tests them by installing
# them: the .deb with apt on this machine (tests/packages/deb_test.sh), the MSI under Wine
# with an older MSI of the same programs installed first (tests/packages/msi_wine_test.sh).
# Both need root and skip without it. Prints the packages' sizes and each step's time.
# Usage: test-packages.sh   (status 0 when every package test passed or was skipped)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out="$root/build/packages"
passed=0
failed=0
skipped=0

record() {  # name status
    case $2 in
        0) passed=$((passed + 1)); echo "package test $1: passed" ;;
        77) skipped=$((skipped + 1)); echo "package test $1: skipped" ;;
        *) failed=$((failed + 1)); echo "package test $1: FAILED (status $2)" ;;
    esac
}

started=$SECONDS
if ! bash scripts/package.sh all; then
    echo "package.sh all failed" >&2
    echo "packages: 0 passed, 1 failed, 0 skipped"
    exit 1
fi
echo "package.sh all: $((SECONDS - started)) s"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
IFS=. read -r major minor patch <<<"$version"
# An older version of the same programs, to be replaced by the one under test.
if ((patch > 0)); then
    older="$major.$minor.$((patch - 1))"
elif ((minor > 0)); then
    older="$major.$((minor - 1)).0"
else
    older="$((major - 1)).0.0"
fi
older_dir=$(mktemp -d)
trap 'rm -rf "$older_dir"' EXIT
started=$SECONDS
bash scripts/package.sh windows --version "$older" --out "$older_dir" >/dev/null ||
    { echo "the older MSI could not be made" >&2; exit 1; }
echo "older MSI ($older): $((SECONDS - started)) s"

for f in "$out/kelvora-$version-x64.msi" "$out/kelvora-$version-win64.zip" \
         "$out/kelvora_${version}_amd64.deb"; do
    printf '%-40s %8d KiB\n' "$(basename "$f")" "$(($(stat -c %s "$f") / 1024))"
done

started=$SECONDS
bash tests/packages/deb_test.sh "$out/kelvora_${version}_amd64.deb" "$version" \
    tests/discovery/golden/discovery-sample.txt
record deb $?
echo "deb test: $((SECONDS - started)) s"

started=$SECONDS
bash tests/packages/msi_wine_test.sh "$out/kelvora-$version-x64.msi" \
    "$older_dir/kelvora-$older-x64.msi" "$version" "$older" "$out/kelvora-$version-win64.zip" \
    samples/jackprobe/discovery-sample.pcapng tests/discovery/golden/discovery-sample.txt
record msi $?
echo "msi test: $((SECONDS - started)) s"

echo "packages: $passed passed, $failed failed, $skipped skipped"
((failed == 0))

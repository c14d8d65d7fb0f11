#!/usr/bin/env bash
# kelvora --version and --help: the version line and the help on standard output, exit
# status 0, no window and no log, also where no display is set.
# Usage: information_test.sh <version> <command to start kelvora...>
set -euo pipefail
version=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
failed() {
    echo "FAILED: $*"
    status=1
}

"$@" --version >"$work/version.out" 2>"$work/version.err" || failed "--version: exit status $?"
out=$(tr -d '\r' <"$work/version.out")
[[ "$out" == "kelvora $version" ]] || failed "--version printed '$out', expected 'kelvora $version'"
echo "--version: $out"

"$@" --help >"$work/help.out" 2>"$work/help.err" || failed "--help: exit status $?"
help=$(tr -d '\r' <"$work/help.out")
for part in "Usage: kelvora" "--version" "KELVORA_INI_PATH" "kelvora.ini in the working folder"; do
    grep -qF -- "$part" <<<"$help" || failed "--help lacks '$part': $help"
done
[[ -z "$(ls -A "$work" | grep -v '^\(version\|help\)\.\(out\|err\)$' || true)" ]] ||
    failed "files left in the working folder: $(ls -A "$work")"
exit $status

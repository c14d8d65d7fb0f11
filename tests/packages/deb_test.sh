#!/usr/bin/env bash
# The .deb installed with apt on this machine, its programs run from /usr/bin, and removed
# again with apt purge:
#   - the three programs are /usr/bin's and print the package's version;
#   - kelvora-cli inventory prints one JSON object; jackprobe decodes the sample capture
#     that the package ships, as the golden report says;
#   - kelvora, started offscreen in a network namespace of its own from a folder without
#     kelvora.ini and without KELVORA_INI_PATH, reads /etc/kelvora/kelvora.ini (its log
#     goes where that file says) and shows its window;
#   - after apt purge no file of the package is left.
# Needs root (apt); skips (status 77) otherwise, and when the package is already installed
# from elsewhere (it would be replaced and then removed).
#
# Usage: deb_test.sh <kelvora_<version>_amd64.deb> <version> <golden report of the sample>
set -uo pipefail
deb=$(realpath "$1")
version=$2
golden=$3
if [[ $(id -u) != 0 ]]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' kelvora 2>/dev/null | grep -q 'install ok installed'; then
    echo "skipped: a kelvora package is installed already; not replacing it"
    exit 77
fi
if [[ -e /etc/kelvora/kelvora.ini ]]; then
    echo "skipped: /etc/kelvora/kelvora.ini exists; not touching the administrator's file"
    exit 77
fi

work=$(mktemp -d)
status=0
failed() {
    echo "FAILED: $*"
    status=1
}
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -q -y "$@"
}
cleanup() {
    rm -rf /etc/kelvora
    if dpkg-query -W -f='${Status}' kelvora 2>/dev/null | grep -q installed; then
        apt_get purge kelvora >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- install -------------------------------------------------------------------------
started=$SECONDS
# The recommended tools are not fetched: the test machine has what the programs need.
if ! apt_get install --no-install-recommends "$deb" >"$work/apt-install.log" 2>&1; then
    cat "$work/apt-install.log"
    echo "FAILED: apt-get install $deb"
    exit 1
fi
echo "installed with apt in $((SECONDS - started)) s"
dpkg-query -L kelvora >"$work/files"
[[ $(dpkg-query -W -f='${Version}' kelvora) == "$version" ]] || failed "installed version is not $version"

# --- the programs from /usr/bin ---------------------------------------------------------
for p in kelvora kelvora-cli jackprobe; do
    [[ $(command -v "$p") == "/usr/bin/$p" ]] || failed "$p is not /usr/bin/$p: $(command -v "$p")"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY kelvora --version) || failed "kelvora --version: status $?"
[[ "$out" == "kelvora $version" ]] || failed "kelvora --version: '$out'"
out=$(kelvora-cli --version) || failed "kelvora-cli --version: status $?"
[[ "$out" == "kelvora-cli $version" ]] || failed "kelvora-cli --version: '$out'"
out=$(jackprobe -version) || failed "jackprobe -version: status $?"
[[ "$out" == "Jackprobe v$version "* ]] || failed "jackprobe -version: '$out'"
echo "versions: $version"

(cd "$work" && kelvora-cli inventory >"$work/inventory.json" 2>"$work/inventory.err") ||
    failed "kelvora-cli inventory: status $? $(cat "$work/inventory.err")"
python3 - "$work/inventory.json" <<'EOF' || failed "kelvora-cli inventory: not the inventory object"
import json, sys
data = json.load(open(sys.argv[1]))
assert isinstance(data, dict) and set(data) == {"cpu", "memory", "storage", "adapters"}, sorted(data)
EOF
echo "kelvora-cli inventory: one JSON object with cpu, memory, storage, adapters"

sample=/usr/share/doc/kelvora/examples/discovery-sample.pcapng
jackprobe "$sample" >"$work/jackprobe.out" 2>"$work/jackprobe.err" || failed "jackprobe on $sample: status $?"
tail -n +4 "$work/jackprobe.out" | cmp -s - "$golden" ||
    failed "jackprobe's report of $sample differs from $golden: $(tail -n +4 "$work/jackprobe.out" | diff - "$golden" | head -n 5)"
echo "jackprobe decodes the shipped sample capture"

# --- /etc/kelvora/kelvora.ini ----------------------------------------------------------
mkdir -p /etc/kelvora "$work/home"
cat >/etc/kelvora/kelvora.ini <<EOF
[global]
language = cs

[logging]
format = json
file_path = $work/etc-config.log
EOF
if ! (cd "$work/home" && unshare --net -- env -u KELVORA_INI_PATH QT_QPA_PLATFORM=offscreen \
        KELVORA_QUIT_AFTER_SHOW=1 timeout 60 /usr/bin/kelvora >"$work/kelvora.out" 2>"$work/kelvora.err"); then
    failed "kelvora from /usr/bin: status $?: $(cat "$work/kelvora.err")"
fi
if [[ -s "$work/etc-config.log" ]]; then
    grep -q '"event":"app_start"' "$work/etc-config.log" ||
        failed "the log named by /etc/kelvora/kelvora.ini has no app_start record"
    echo "kelvora read /etc/kelvora/kelvora.ini: its log is $work/etc-config.log"
else
    failed "kelvora did not write the log that /etc/kelvora/kelvora.ini names: $(cat "$work/kelvora.err")"
fi
[[ ! -e "$work/home/kelvora.log" ]] || failed "kelvora wrote a log into its working folder"
rm -rf /etc/kelvora

# --- purge -----------------------------------------------------------------------------
started=$SECONDS
apt_get purge kelvora >"$work/apt-purge.log" 2>&1 || { cat "$work/apt-purge.log"; failed "apt-get purge kelvora"; }
echo "purged with apt in $((SECONDS - started)) s"
left=()
while IFS= read -r path; do
    # Folders the package shares with others (/usr/bin, the icon theme) stay.
    if [[ -e "$path" && ! -d "$path" ]] || [[ -d "$path" && ("$path" == */kelvora || "$path" == */kelvora/*) ]]; then
        left+=("$path")
    fi
done <"$work/files"
((${#left[@]} == 0)) || failed "left after apt purge: ${left[*]}"
! dpkg-query -W kelvora >/dev/null 2>&1 || failed "dpkg still knows the package after purge"
echo "apt purge left none of the package's $(grep -c . "$work/files") paths"
exit $status

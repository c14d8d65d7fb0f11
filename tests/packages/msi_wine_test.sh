#!/usr/bin/env bash
# The MSI under Wine, as an administrator's deployment uses it, in a fresh Wine prefix, in
# a network namespace with only loopback (nothing leaves the machine):
#   0. first the portable zip: its files, and its jackprobe.exe decoding the sample capture
#      with nothing installed;
#   1. the older package installs silently (msiexec /i /qn, status 0);
#   2. an administrator's kelvora.ini goes into the install folder;
#   3. the package under test replaces it silently: one Add/Remove Programs entry with the
#      new version, name, publisher and icon, the new files, the same kelvora.ini;
#   4. the older package then refuses to install over the newer one;
#   5. the three programs, kelvora.example.ini and the Start-menu shortcut "Kelvora" exist;
#      the installed jackprobe.exe -version prints the version;
#   6. kelvora.exe, started through the shortcut (its working folder is the install folder,
#      so it reads the administrator's kelvora.ini), shows its window on the virtual display
#      and writes its log where that kelvora.ini says;
#   7. inside the network lab (a fresh Wine server there, so that Wine's network services
#      see the lab), the installed kelvora.exe logs network_info, dns_check and ping_cycle
#      records that match the lab: the Windows fetchers, Wine's ping.exe and the DNS-server
#      query end to end;
#   8. msiexec /x /qn removes it: no file, shortcut or entry of the package is left; the
#      administrator's kelvora.ini stays.
# With KELVORA_PACKAGE_SCREENSHOT=<file.png> a picture of Wine's Add/Remove Programs with
# the entry is taken after step 5.
#
# Usage: msi_wine_test.sh <new .msi> <older .msi> <version> <older version> <.zip>
#                         <sample capture> <golden report of the sample>
# Needs root for the network namespace and the lab; skips (status 77) otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [[ "${KELVORA_NETWORK_ISOLATED:-}" != 1 ]]; then
    if [[ $(id -u) != 0 ]] || ! unshare --net true 2>/dev/null; then
        echo "skipped: needs root for a network namespace and the network lab"
        exit 77
    fi
    KELVORA_NETWORK_ISOLATED=1 exec unshare --net -- bash "$0" "$@"
fi
ip link set lo up

new_msi=$(realpath "$1")
old_msi=$(realpath "$2")
version=$3
old_version=$4
zip=$(realpath "$5")
sample=$6
golden=$7

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

xvfb=""
cleanup() {
    "$wineserver" -k 2>/dev/null
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

status=0
failed() {
    echo "FAILED: $*"
    status=1
}
step() {
    echo "--- $* ($((SECONDS - begun)) s)"
}
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
wine_out() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }

begun=$SECONDS
source "$root/scripts/virtual-display.sh"
start_virtual_display "$work" || exit 1
xvfb=$virtual_display_pid
export DISPLAY=$virtual_display

step "fresh Wine prefix"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/Kelvora"
# Wine puts a per-machine package's Start-menu items into the user's Start menu; Windows
# into the one of all users. Both are looked at.
start_menus=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
             "$drive_c/users/${USER:-root}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
             "$drive_c/users/root/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
shortcut() {
    local m
    for m in "${start_menus[@]}"; do
        [[ -f "$m/Kelvora.lnk" ]] && { echo "$m/Kelvora.lnk"; return 0; }
    done
    return 1
}
# The Add/Remove Programs entries named Kelvora, as "key|version|publisher" lines.
entries() {
    wine_out reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
        awk '/^HKEY_/ { if (name == "Kelvora") print key "|" ver "|" pub;
                        key = $0; name = ver = pub = ""; next }
             $1 == "DisplayName" { $1 = $2 = ""; name = substr($0, 3) }
             $1 == "DisplayVersion" { ver = $3 }
             $1 == "Publisher" { $1 = $2 = ""; pub = substr($0, 3) }
             END { if (name == "Kelvora") print key "|" ver "|" pub }'
}
# The icon the entry shows: the product's icon that Windows Installer keeps (ARPPRODUCTICON).
product_icon() {
    wine_out reg query 'HKLM\Software\Classes\Installer\Products' /s |
        awk '/^HKEY_/ { if (name == "Kelvora" && icon != "") print icon; name = icon = ""; next }
             $1 == "ProductName" { $1 = $2 = ""; name = substr($0, 3) }
             $1 == "ProductIcon" { $1 = $2 = ""; icon = substr($0, 3) }
             END { if (name == "Kelvora" && icon != "") print icon }'
}
msiexec() {  # arguments... -> msiexec's status (Windows' 1603 arrives as 1603 & 255 = 67)
    local started=$SECONDS rc=0
    "$wine" msiexec "$@" >/dev/null 2>&1 || rc=$?
    "$wineserver" -w
    echo "msiexec $1 $(basename "${2//\\//}"): status $rc in $((SECONDS - started)) s" >&2
    return $rc
}

# The package's own tables: 64-bit, per machine, the version, the same UpgradeCode as the
# older package, and the message an older package's installation is refused with.
[[ $(msiinfo suminfo "$new_msi" | sed -n 's/^Template: //p') == "x64;1033" ]] ||
    failed "the MSI is not a 64-bit package: $(msiinfo suminfo "$new_msi" | grep Template)"
properties=$(msiinfo export "$new_msi" Property | tr -d '\r')
grep -qx $'ALLUSERS\t1' <<<"$properties" || failed "the MSI is not per machine (ALLUSERS)"
grep -qx $'ProductVersion\t'"$version" <<<"$properties" || failed "ProductVersion is not $version"
upgrade_code=$(sed -n 's/^UpgradeCode\t//p' <<<"$properties")
[[ -n "$upgrade_code" && $(msiinfo export "$old_msi" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p') == "$upgrade_code" ]] ||
    failed "the two MSIs do not share one UpgradeCode"
msiinfo export "$new_msi" LaunchCondition | grep -q 'A newer version of Kelvora is already installed' ||
    failed "the MSI has no downgrade message"

# 0. The portable zip.
step "portable zip"
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip"
portable="$work/zip/kelvora-$version"
listing=$(cd "$portable" 2>/dev/null && LC_ALL=C ls | tr '\n' ' ')
[[ "$listing" == "README.txt jackprobe.exe kelvora-cli.exe kelvora.example.ini kelvora.exe " ]] ||
    failed "the zip's folder kelvora-$version holds: $listing"
"$wine" "$(winpath "$portable/jackprobe.exe")" "$(winpath "$(realpath "$sample")")" \
    >"$work/portable.out" 2>/dev/null || failed "jackprobe.exe from the zip: status $?"
tail -n +4 "$work/portable.out" | cmp -s - "$golden" ||
    failed "jackprobe.exe from the zip: the report differs from $golden"

# 1. The older package.
step "install $old_version"
msiexec /i "$(winpath "$old_msi")" /qn || failed "msiexec /i $old_msi /qn"
[[ $(entries | cut -d'|' -f2) == "$old_version" ]] || failed "no entry for $old_version: $(entries)"

# 2. The administrator's configuration, next to the program.
cat >"$work/admin.ini" <<EOF
[global]
language = cs

[logging]
level = info
format = json
file_path = $(winpath "$work/shortcut.log")
EOF
cp "$work/admin.ini" "$install_dir/kelvora.ini"

# 3. The upgrade.
step "upgrade to $version"
msiexec /i "$(winpath "$new_msi")" /qn || failed "msiexec /i $new_msi /qn over $old_version"
mapfile -t found < <(entries)
if ((${#found[@]} != 1)); then
    failed "expected one Add/Remove Programs entry, found ${#found[@]}: ${found[*]}"
else
    IFS='|' read -r key entry_version publisher <<<"${found[0]}"
    icon=$(product_icon)
    echo "entry: ${key##*\\}, Kelvora $entry_version, publisher $publisher, icon $icon"
    [[ "$entry_version" == "$version" ]] || failed "entry version '$entry_version', expected $version"
    [[ "$publisher" == "Kelvora" ]] || failed "entry publisher '$publisher'"
    icon_file="$drive_c/${icon#C:\\}"
    [[ "$icon" == *kelvora.ico && -s "${icon_file//\\//}" ]] || failed "the entry's icon '$icon' is not there"
fi
grep -q "Kelvora $version for Windows" "$install_dir/README.txt" ||
    failed "README.txt is not the new one: $(head -n 1 "$install_dir/README.txt")"
cmp -s "$work/admin.ini" "$install_dir/kelvora.ini" || failed "the upgrade changed the administrator's kelvora.ini"

# 4. No way back to the older package.
step "older package over the newer one"
if msiexec /i "$(winpath "$old_msi")" /qn; then
    failed "the older package installed over the newer one"
fi
[[ $(entries | cut -d'|' -f2) == "$version" ]] || failed "after the refused downgrade: $(entries)"

# 5. What is installed.
for f in kelvora.exe kelvora-cli.exe jackprobe.exe kelvora.example.ini README.txt; do
    [[ -f "$install_dir/$f" ]] || failed "not installed: $f"
done
lnk=$(shortcut) || failed "no Start-menu shortcut Kelvora.lnk in ${start_menus[*]}"
echo "shortcut: ${lnk#"$drive_c/"}"
out=$(wine_out "C:\\Program Files\\Kelvora\\jackprobe.exe" -version)
[[ "$out" == "Jackprobe v$version "* ]] || failed "installed jackprobe.exe -version: '$out'"
echo "jackprobe.exe -version: $out"

if [[ -n "${KELVORA_PACKAGE_SCREENSHOT:-}" ]]; then
    "$wine" control appwiz.cpl >/dev/null 2>&1 &
    sleep 8
    import -display "$DISPLAY" -window root "$KELVORA_PACKAGE_SCREENSHOT" &&
        echo "screenshot: $KELVORA_PACKAGE_SCREENSHOT"
    "$wineserver" -k
    "$wineserver" -w
fi

# 6. Started as the shortcut starts it: in the install folder, with its kelvora.ini.
step "kelvora.exe through the shortcut"
if [[ -n "$lnk" ]]; then
    # start.exe opens the link as Explorer does: its target, arguments and working folder
    # (named by its C: path; Wine's start finds no link through Z:).
    lnk_windows="C:/${lnk#"$drive_c/"}"
    "$wine" start "${lnk_windows//\//\\}" >/dev/null 2>&1 || failed "start of the shortcut: status $?"
    window=""
    for _ in $(seq 120); do
        window=$(xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -m1 '"Kelvora": (')
        [[ -n "$window" ]] && break
        sleep 1
    done
    [[ -n "$window" ]] && echo "window: ${window#"${window%%[! ]*}"}" ||
        failed "no window titled Kelvora within 120 s"
    log="$work/shortcut.log"
    for _ in $(seq 30); do
        grep -q '"event":"device_info"' "$log" 2>/dev/null && break
        sleep 1
    done
    if [[ -s "$log" ]]; then
        grep -q '"event":"app_start"' "$log" || failed "the log has no app_start record"
        grep -q '"event":"device_info"' "$log" || failed "the log has no device_info record"
        echo "log through the shortcut: $(grep -c . "$log") records"
    else
        failed "kelvora.exe started through the shortcut wrote no log (the install folder's kelvora.ini names it)"
    fi
fi
"$wineserver" -k 2>/dev/null
"$wineserver" -w

# 7. Inside the network lab.
step "kelvora.exe in the network lab"
cat >"$work/lab.ini" <<EOF
[dns]
test_hosts = example.com, intranet.example.com

[logging]
format = json
file_path = $(winpath "$work/lab.log")
EOF
lab_id="pkg$$"
lab_id=${lab_id:0:10}
KELVORA_LAB_INI=$(winpath "$work/lab.ini") KELVORA_LAB_LOG="$work/lab.log" \
    NETLAB_ID="$lab_id" bash "$root/scripts/netlab.sh" run -- \
    bash "$here/msi_wine_lab.sh" "$wine" "$wineserver" >"$work/lab.out" 2>&1 ||
    failed "in the network lab: $(cat "$work/lab.out")"
grep -v '^lab \|^netlab' "$work/lab.out" | sed 's/^/  /'

# 8. The removal.
step "uninstall"
msiexec /x "$(winpath "$new_msi")" /qn || failed "msiexec /x $new_msi /qn"
[[ -z "$(entries)" ]] || failed "an Add/Remove Programs entry is left: $(entries)"
! shortcut >/dev/null || failed "the shortcut is left: $(shortcut)"
left=$(cd "$install_dir" 2>/dev/null && ls -A | grep -vx 'kelvora.ini')
[[ -z "$left" ]] || failed "left in Program Files\\Kelvora: $left"
cmp -s "$work/admin.ini" "$install_dir/kelvora.ini" || failed "the removal took the administrator's kelvora.ini"
for m in "${start_menus[@]}"; do
    stray=$(find "$m" -iname '*kelvora*' 2>/dev/null)
    [[ -z "$stray" ]] || failed "left in the Start menu: $stray"
done
stray=$(find "$drive_c/Program Files" "$drive_c/Program Files (x86)" -iname '*kelvora*' 2>/dev/null |
    grep -v "^$install_dir\$" | grep -v "^$install_dir/kelvora.ini\$")
[[ -z "$stray" ]] || failed "left in Program Files: $stray"

step "done"
exit $status

#!/usr/bin/env bash
# Builds Qt for Windows (Core, Gui, Widgets, the Windows platform plugin, the Vista style,
# the GIF and ICO readers; static, static runtime) from Debian's own qt6-base source
# package with Debian's MinGW-w64 compilers, and prints the installed prefix.
#
# Nothing comes from anywhere but this machine's Debian archive: when it has no source
# entry, one is added in a file of its own, /etc/apt/sources.list.d/kelvora-deb-src.sources,
# made from the machine's own Debian entries. The version is the one of the host's Qt tools
# (qt6-base-dev-tools), which the cross build needs at the same version.
#
# Cache folder: KELVORA_QT_WINDOWS_CACHE, else ~/.cache/kelvora-qt-windows. The prefix is
# built once (about 32 minutes and 2.2 GB of disk on two cores; the build folder is removed
# afterwards) and reused. Progress goes to standard error, the prefix to standard output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${KELVORA_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvora-qt-windows}
jobs=${KELVORA_QT_BUILD_JOBS:-2}
sources_file=/etc/apt/sources.list.d/kelvora-deb-src.sources

say() { echo "build-qt-windows: $*" >&2; }

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) || {
    say "the host's Qt tools are missing (Debian package qt6-base-dev-tools; scripts/setup.sh installs it)"
    exit 1
}
upstream=${version%%+*}
upstream=${upstream%%-*}
prefix="$cache/qt$upstream-mingw64"
stamp="$prefix/.built-from-qt6-base-$version"

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # one build at a time; a second caller waits and then reuses the result
if [[ -f "$stamp" ]]; then
    echo "$prefix"
    exit 0
fi

has_source() {
    apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $version"
}

# deb-src stanzas for the machine's own Debian entries (its release's suites only).
debian_source_entries() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ -n "$codename" ]] || { say "no release name in /etc/os-release"; return 1; }
    local files=()
    [[ -f /etc/apt/sources.list ]] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" && "$f" != "$sources_file" ]] && files+=("$f")
    done
    local f
    for f in "${files[@]}"; do
        case "$f" in
            *.list)
                # one-line form: deb [options] uri suite components...
                awk -v c="$codename" '
                    $1 == "deb" {
                        i = 2; opts = ""
                        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
                        uri = $i; suite = $(i + 1)
                        if (suite != c && suite != c "-updates" && suite != c "-security") next
                        comps = ""
                        for (j = i + 2; j <= NF; j++) comps = comps " " $j
                        print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite
                        print "Components:" comps
                        if (opts ~ /signed-by=/) { s = opts; sub(/.*signed-by=/, "", s); sub(/[] ].*/, "", s); print "Signed-By: " s }
                        print ""
                    }' "$f" ;;
            *.sources)
                # deb822 form: stanzas with Types, URIs, Suites, Components, Signed-By
                awk -v c="$codename" '
                    BEGIN { RS = ""; FS = "\n" }
                    {
                        types = ""; uris = ""; suites = ""; comps = ""; signed = ""; enabled = "yes"
                        for (i = 1; i <= NF; i++) {
                            line = $i
                            if (line ~ /^#/) continue
                            split(line, kv, ":"); key = kv[1]; val = substr(line, length(key) + 2)
                            gsub(/^[ \t]+|[ \t]+$/, "", val)
                            if (key == "Types") types = val
                            else if (key == "URIs") uris = val
                            else if (key == "Suites") suites = val
                            else if (key == "Components") comps = val
                            else if (key == "Signed-By") signed = val
                            else if (key == "Enabled") enabled = val
                        }
                        if (enabled == "no" || (" " types " ") !~ / deb /) next
                        n = split(suites, s, " "); keep = ""
                        for (j = 1; j <= n; j++)
                            if (s[j] == c || s[j] == c "-updates" || s[j] == c "-security") keep = keep " " s[j]
                        if (keep == "") next
                        print "Types: deb-src"; print "URIs: " uris; print "Suites:" keep
                        print "Components: " comps
                        if (signed != "") print "Signed-By: " signed
                        print ""
                    }' "$f" ;;
        esac
    done
}

if ! has_source; then
    entries=$(debian_source_entries)
    if [[ -z "$entries" ]]; then
        say "no Debian archive entry found in /etc/apt to add a source entry for"
        exit 1
    fi
    say "adding the source packages of this machine's Debian archive in $sources_file"
    {
        echo "# Added by kelvora's scripts/build-qt-windows.sh: source packages of the"
        echo "# machine's own Debian archive, for apt-get source qt6-base. Safe to remove."
        echo
        echo "$entries"
    } | $sudo tee "$sources_file" >/dev/null
    $sudo apt-get update >&2
    has_source || { say "qt6-base $version is not in the archive's sources"; exit 1; }
fi

work="$cache/work"
rm -rf "$work"
mkdir -p "$work/source" "$work/build"
say "fetching qt6-base $version from the Debian archive"
(cd "$work/source" && apt-get source --only-source "qt6-base=$version" >&2)
src=$(find "$work/source" -mindepth 2 -maxdepth 2 -name configure -path '*/qt6-base-*' -printf '%h\n' | head -n 1)
[[ -n "$src" ]] || { say "no unpacked qt6-base source in $work/source"; exit 1; }

say "configuring in $work/build (prefix $prefix)"
rm -rf "$prefix"
cd "$work/build"
# Two options are needed with Debian's source: the repackaged source has no Wintab
# headers (tablet events), and 6.4.2's Windows platform plugin refers to a DirectWrite 3
# font database that Gui builds only together with Direct2D.
nice -n 5 "$src/configure" \
    -prefix "$prefix" \
    -release -static -static-runtime \
    -platform win32-g++ \
    -qt-host-path /usr \
    -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-direct2d -no-icu \
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -no-freetype -qt-harfbuzz -qt-doubleconversion \
    -no-feature-tabletevent -no-feature-directwrite3 \
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport \
    -no-feature-testlib -no-feature-concurrent \
    -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/qt-windows-toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR="$(dirname "$(find /usr/lib -maxdepth 4 -type d -name Qt6HostInfo | head -n 1)")" >&2
if [[ "${KELVORA_QT_CONFIGURE_ONLY:-}" == 1 ]]; then
    say "configured only (KELVORA_QT_CONFIGURE_ONLY=1); build folder kept in $work/build"
    exit 0
fi

say "building with $jobs jobs (about 32 minutes on two cores)"
nice -n 5 cmake --build . --parallel "$jobs" >&2
cmake --install . >&2
cd "$cache"
rm -rf "$work"
touch "$stamp"
say "done: $prefix"
echo "$prefix"

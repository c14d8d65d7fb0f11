#!/usr/bin/env bash
# Builds the installable packages of kelvora, kelvora-cli and jackprobe into build/packages.
#
#   package.sh windows   kelvora-<version>-x64.msi (wixl, packaging/windows/kelvora.wxs) and
#                        kelvora-<version>-win64.zip, from the Windows cross build
#   package.sh deb       kelvora_<version>_amd64.deb (dpkg-deb) from the Linux build, checked
#                        with desktop-file-validate, appstreamcli and lintian (no errors)
#   package.sh all       both
#
# The programs are built first (scripts/build.sh with the three targets; nothing is done
# when they are up to date). The version is the project's (CMakeLists.txt).
# Options:
#   --version X.Y.Z   stamp the packages with another version (the tests make an older MSI
#                     with it); the programs keep the version they were built with
#   --out FOLDER      write the packages there instead of build/packages
#   --no-checks       leave out the .deb's checks (lintian takes a while)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

kind=${1:-}
shift || true
version=""
out="$root/build/packages"
checks=1
while (($#)); do
    case "$1" in
        --version) version=${2:?--version needs a value}; shift 2 ;;
        --out) out=${2:?--out needs a folder}; shift 2 ;;
        --no-checks) checks=0; shift ;;
        *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case "$kind" in
    windows|deb|all) ;;
    *) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac
mkdir -p "$out"
out=$(cd "$out" && pwd)

programs=(kelvora kelvora-cli jackprobe)

project_version() {  # build folder -> the version its configuration holds
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# The date of the release: the last commit's, so that the same sources give the same
# package; today outside a git checkout.
release_epoch() {
    git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s
}

# Every file of a staging folder gets the release time, so archives do not depend on
# when they were made.
stamp_tree() {  # folder
    find "$1" -exec touch -h -d "@$(release_epoch)" {} +
}

package_windows() {
    local build="$root/build/windows"
    bash "$root/scripts/build.sh" windows "${programs[@]}"
    local v=${version:-$(project_version "$build")}
    local stage
    stage=$(mktemp -d)
    mkdir -p "$stage/bin" "$stage/data"
    local strip=x86_64-w64-mingw32-strip
    for p in "${programs[@]}"; do
        local exe
        exe=$(find "$build/src/$p" -maxdepth 1 -name "$p.exe" | head -n 1)
        [[ -f "$exe" ]] || { echo "package.sh: $p.exe is not built in $build" >&2; exit 1; }
        "$strip" --strip-debug -o "$stage/bin/$p.exe" "$exe"
    done
    cp "$root/examples/kelvora.ini" "$stage/data/kelvora.example.ini"
    sed "s/@VERSION@/$v/" "$root/packaging/windows/README.txt.in" | sed 's/$/\r/' >"$stage/data/README.txt"
    cp "$root/src/kelvora/resources/icon.ico" "$stage/data/kelvora.ico"
    cp "$root/packaging/windows/kelvora.wxs" "$stage/kelvora.wxs"
    stamp_tree "$stage"

    local msi="$out/kelvora-$v-x64.msi"
    # wixl takes the sources' paths relative to the working folder.
    (cd "$stage" && wixl -a x64 -D "Version=$v" -D BinDir=bin -D DataDir=data \
        -D IconFile=data/kelvora.ico -o "$msi" kelvora.wxs 2>&1 |
        { grep -v 'builder.vala.*unimplemented' || true; })
    [[ -s "$msi" ]] || { echo "package.sh: wixl wrote no $msi" >&2; exit 1; }

    local zip="$out/kelvora-$v-win64.zip" folder="$stage/zip/kelvora-$v"
    mkdir -p "$folder"
    cp "$stage/bin/"*.exe "$stage/data/kelvora.example.ini" "$stage/data/README.txt" "$folder/"
    stamp_tree "$stage/zip"
    rm -f "$zip"
    (cd "$stage/zip" && zip -q -X -r "$zip" "kelvora-$v")
    rm -rf "$stage"
    echo "$msi"
    echo "$zip"
}

package_deb() {
    local build="$root/build/linux"
    bash "$root/scripts/build.sh" linux "${programs[@]}"
    local v=${version:-$(project_version "$build")}
    local work
    work=$(mktemp -d)
    local pkg="$work/root" doc="$work/root/usr/share/doc/kelvora"
    install -d "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/usr/share/applications" \
        "$pkg/usr/share/metainfo" "$pkg/usr/share/man/man1" "$doc/examples"
    for p in "${programs[@]}"; do
        install -m 0755 "$build/src/$p/$p" "$pkg/usr/bin/$p"
        strip --strip-unneeded --remove-section=.comment --remove-section=.note "$pkg/usr/bin/$p"
    done
    local linux="$root/packaging/linux" date_rfc date_iso epoch
    epoch=$(release_epoch)
    date_rfc=$(LC_ALL=C date -u -R -d "@$epoch")
    date_iso=$(date -u +%F -d "@$epoch")
    install -m 0644 "$linux/example.kelvora.Kelvora.desktop" "$pkg/usr/share/applications/"
    sed -e "s/@VERSION@/$v/" -e "s/@DATE@/$date_iso/" "$linux/example.kelvora.Kelvora.metainfo.xml.in" \
        >"$pkg/usr/share/metainfo/example.kelvora.Kelvora.metainfo.xml"
    for icon in "$linux"/icons/*/apps/kelvora.png; do
        local size
        size=$(basename "$(dirname "$(dirname "$icon")")")
        install -D -m 0644 "$icon" "$pkg/usr/share/icons/hicolor/$size/apps/kelvora.png"
    done
    for page in "$linux"/man/*.1; do
        sed "s/@VERSION@/$v/" "$page" | gzip -9n >"$pkg/usr/share/man/man1/$(basename "$page").gz"
    done
    install -m 0644 "$linux/copyright" "$doc/copyright"
    printf 'kelvora (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Kelvora <support@kelvora.example>  %s\n' \
        "$v" "$v" "$date_rfc" | gzip -9n >"$doc/changelog.gz"
    install -m 0644 "$root/examples/kelvora.ini" "$doc/examples/kelvora.ini"
    install -m 0644 "$root/samples/jackprobe/discovery-sample.pcapng" "$doc/examples/"

    # Depends from the libraries the programs link (dpkg-shlibdeps wants a source package
    # around it to name the binary package).
    mkdir -p "$work/debian"
    printf 'Source: kelvora\n\nPackage: kelvora\nArchitecture: amd64\n' >"$work/debian/control"
    local depends
    depends=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]/#/root/usr/bin/}" 2>/dev/null |
        sed -n 's/^shlibs:Depends=//p')
    [[ -n "$depends" ]] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
    local size
    size=$(du -k -s --apparent-size --exclude=DEBIAN "$pkg" | cut -f1)
    sed -e "s/@VERSION@/$v/" -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
        "$linux/control.in" >"$pkg/DEBIAN/control"
    (cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
    chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
    find "$pkg" -type d -exec chmod 0755 {} +
    stamp_tree "$pkg"

    local deb="$out/kelvora_${v}_amd64.deb"
    dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
    rm -rf "$work"

    if ((checks)); then
        check_deb "$deb"
    fi
    echo "$deb"
}

check_deb() {  # .deb -> its desktop entry, AppStream data and lintian's verdict
    local deb=$1 x
    x=$(mktemp -d)
    dpkg-deb -x "$deb" "$x"
    desktop-file-validate "$x"/usr/share/applications/*.desktop
    appstreamcli validate --no-net "$x"/usr/share/metainfo/*.xml >/dev/null ||
        { appstreamcli validate --no-net "$x"/usr/share/metainfo/*.xml; exit 1; }
    rm -rf "$x"
    local report
    report=$(lintian --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    if grep -q '^E: ' <<<"$report"; then
        echo "package.sh: lintian reports errors:" >&2
        echo "$report" >&2
        exit 1
    fi
    [[ -z "$report" ]] || echo "$report" >&2
}

case "$kind" in
    windows) package_windows ;;
    deb) package_deb ;;
    all) package_windows; package_deb ;;
esac

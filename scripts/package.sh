#!/usr/bin/env bash
# Builds the release packages into dist/, all with the CMake project's version:
#   vexotune_<version>_amd64.deb                  Debian/Ubuntu package (CPack)
#   Vexotune-<version>-linux-x86_64.tar.gz        the Linux files with INSTALL.txt
#   Vexotune-<version>-windows-x64-setup.exe      the Windows installer (NSIS)
#   Vexotune-<version>-windows-x64.zip            the Windows files with INSTALL.txt
#   SHA256SUMS                                    over all of them
# Sets itself up like the other commands; the Windows files come from the Windows check's cross
# build (scripts/setup-windows.sh, build-win/). Quick when nothing changed.
#   VEXOTUNE_BUILD_DIR      the Linux build (default build/)
#   VEXOTUNE_WIN_BUILD_DIR  the Windows build (default build-win/)
#   VEXOTUNE_DIST_DIR       where the packages go (default dist/; emptied first)
#   --linux-only            leave out the Windows packages
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"
winbuild="${VEXOTUNE_WIN_BUILD_DIR:-$root/build-win}"
deps="$root/deps"
jobs="${VEXOTUNE_JOBS:-2}"
dist="${VEXOTUNE_DIST_DIR:-$root/dist}"
windows=yes
[ "${1:-}" = "--linux-only" ] && windows=no

# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages dpkg-dev man-db python3
[ "$windows" = no ] || install_missing_packages nsis imagemagick librsvg2-bin

bash "$root/scripts/build.sh" --target Vexotune_VST3 Vexotune_LV2 Vexotune_Standalone vexotune-render
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "package: no project version in $build/CMakeCache.txt" >&2; exit 1; }

# Every file in an archive gets the last commit's time and no owner: the same sources give the
# same archive.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"
staging="$dist.staging"
rm -rf "$dist" "$staging"
mkdir -p "$dist" "$staging"
trap 'rm -rf "$staging"' EXIT

# Fills in @PROJECT_VERSION@.
with_version() { # template, destination
    sed "s/@PROJECT_VERSION@/$version/g" "$1" >"$2"
}
tar_folder() { # parent folder, folder name, archive
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -C "$1" -czf "$3" "$2"
}
zip_folder() { # parent folder, folder name, archive
    python3 - "$1" "$2" "$3" <<'PY'
import os, sys, time, zipfile
parent, name, archive = sys.argv[1:]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]  # zip starts in 1980
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(os.path.join(parent, name)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(folder, f)
            info = zipfile.ZipInfo(os.path.relpath(path, parent).replace(os.sep, "/"), stamp)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                z.writestr(info, data.read())
PY
}

# 1. The Debian package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$staging/deb" >"$staging/cpack.log" 2>&1 || {
    cat "$staging/cpack.log" >&2
    exit 1
}
mv "$staging/deb/vexotune_${version}_amd64.deb" "$dist/"

# 2. The Linux archive.
artefacts="$build/Vexotune_artefacts/Release"
linux="Vexotune-$version-linux-x86_64"
mkdir -p "$staging/$linux"
cp -r "$artefacts/VST3/Vexotune.vst3" "$artefacts/LV2/Vexotune.lv2" "$staging/$linux/"
install -m 755 -s "$artefacts/Standalone/Vexotune" "$build/bin/vexotune-render" "$staging/$linux/"
strip --strip-unneeded "$staging/$linux/Vexotune.vst3/Contents/x86_64-linux/Vexotune.so" \
    "$staging/$linux/Vexotune.lv2/libVexotune.so"
cp "$build/packaging/vexotune-render.1" "$root/LICENSE" "$root/THIRD-PARTY-NOTICES.txt" "$staging/$linux/"
with_version "$root/packaging/INSTALL-linux.txt" "$staging/$linux/INSTALL.txt"
tar_folder "$staging" "$linux" "$dist/$linux.tar.gz"

# 3. The Windows installer and archive.
if [ "$windows" = yes ]; then
    bash "$root/scripts/setup-windows.sh"
    source "$root/scripts/lib/windows-build.sh"
    windows_cross_build Vexotune_VST3 Vexotune_Standalone vexotune-render
    winart="$winbuild/Vexotune_artefacts/Release"
    win="Vexotune-$version-windows-x64"
    mkdir -p "$staging/$win"
    cp -r "$winart/VST3/Vexotune.vst3" "$staging/$win/"
    x86_64-w64-mingw32-strip -o "$staging/$win/Vexotune.exe" "$winart/Standalone/Vexotune.exe"
    x86_64-w64-mingw32-strip -o "$staging/$win/vexotune-render.exe" "$winbuild/bin/vexotune-render.exe"
    x86_64-w64-mingw32-strip "$staging/$win/Vexotune.vst3/Contents/x86_64-win/Vexotune.vst3"
    # Windows' own line ends, for Notepad.
    sed 's/$/\r/' "$root/LICENSE" >"$staging/$win/LICENSE.txt"
    sed 's/$/\r/' "$root/THIRD-PARTY-NOTICES.txt" >"$staging/$win/THIRD-PARTY-NOTICES.txt"
    with_version "$root/packaging/INSTALL-windows.txt" /dev/stdout | sed 's/$/\r/' >"$staging/$win/INSTALL.txt"
    zip_folder "$staging" "$win" "$dist/$win.zip"

    # The installer's files: the same, with the icon, without INSTALL.txt.
    cp -r "$staging/$win" "$staging/installer"
    rm "$staging/installer/INSTALL.txt"
    convert -background none "$root/packaging/vexotune.svg" -define icon:auto-resize=256,64,48,32,16 \
        "$staging/installer/vexotune.ico"
    makensis -V2 -DVERSION="$version" -DSTAGE="$staging/installer" -DOUTFILE="$dist/$win-setup.exe" \
        "$root/packaging/windows/vexotune.nsi" >"$staging/makensis.log" 2>&1 || {
        cat "$staging/makensis.log" >&2
        exit 1
    }
fi

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "package: $dist"
(cd "$dist" && ls -l --time-style=+ -- *) | awk '{ printf "  %10d  %s\n", $5, $NF }'

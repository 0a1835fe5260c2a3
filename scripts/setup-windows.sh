#!/usr/bin/env bash
# Sets up the Windows x64 portability check (scripts/test-windows.sh): Debian's mingw-w64 cross
# compiler and wine, and in deps/ (each a folder of its own, nothing of the machine's apt
# configuration changed):
#   win-mingw-w64/          Debian 13's mingw-w64 headers and import libraries (JUCE 8 needs
#                           Direct2D's d2d1_3.h, which Debian 12's lack), unpacked, not installed
#   win-juce-8.0.6+ds/      a copy of deps/juce-8.0.6+ds with scripts/windows/juce-mingw.patch
#   win-libs/               zlib, libpng and libjpeg for Windows (Debian's JUCE links them from the
#                           system), static, with a pkg-config that sees only them
#   win-vst3sdk-build/      Steinberg's VST3 validator built for Windows (validator.exe)
# Idempotent: a second run with everything present takes a few seconds.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/deps"
triple=x86_64-w64-mingw32
toolchain="$root/cmake/MingwToolchain.cmake"
jobs="${VEXOTUNE_JOBS:-2}"

mingw_root="$deps/win-mingw-w64"
juce_dir="$deps/win-juce-8.0.6+ds"
libs="$deps/win-libs"
vst3_src="$deps/win-vst3sdk"
vst3_build="$deps/win-vst3sdk-build"
downloads="$deps/win-downloads"
juce_patch="$root/scripts/windows/juce-mingw.patch"

fail() {
    echo "setup-windows: $*" >&2
    exit 1
}

# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages cmake ninja-build pkg-config dpkg-dev debian-archive-keyring patch \
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 \
    python3 xvfb xdotool imagemagick fonts-dejavu-core ||
    fail "could not install the cross compiler and wine"

# The Linux set-up fetches JUCE and the VST3 SDK's tarballs (and builds the Linux validator).
bash "$root/scripts/setup.sh"
bash "$root/scripts/setup-validator.sh" >/dev/null
linux_sdk="$(ls -d "$deps"/vst3sdk-*+* 2>/dev/null | grep -v -- '-tarballs$' | head -n 1)"
[ -f "$linux_sdk/CMakeLists.txt" ] || fail "no unpacked VST3 SDK in $deps"

# shellcheck source=lib/debian-source.sh
source "$root/scripts/lib/debian-source.sh"
binary_index_ready=no
binary_index() {
    [ "$binary_index_ready" = yes ] && return 0
    debian_binary_prepare "$deps/win-apt" || fail "could not read Debian 13's package index"
    binary_index_ready=yes
}
source_index_ready=no
source_index() {
    [ "$source_index_ready" = yes ] && return 0
    debian_source_prepare "$deps" || fail "could not read Debian 13's source index"
    source_index_ready=yes
}

# Downloads the newest Debian 13 binary package $1 into $downloads (checked against the signed
# index) and prints its file name.
download_binary() {
    binary_index
    mkdir -p "$downloads"
    local version file
    version="$(apt-cache "${debian_binary_apt_opts[@]}" show --no-all-versions "$1" | awk '/^Version:/ { print $2; exit }')"
    [ -n "$version" ] || fail "$1 is not in Debian 13's package index"
    file="$(cd "$downloads" && apt-get "${debian_binary_apt_opts[@]}" download --print-uris "$1=$version" | awk '{ print $2 }')"
    if [ ! -f "$downloads/$file" ]; then
        (cd "$downloads" && apt-get "${debian_binary_apt_opts[@]}" download -qq "$1=$version" >/dev/null) ||
            fail "could not download $1=$version"
    fi
    echo "$file"
}

# Downloads the upstream tarball of Debian 13's source package $1 into $downloads (checked against
# the SHA256 sum in the signed index; Debian's own .dsc and patches may be missing from the mirror,
# and a plain static library needs none of them) and prints its path.
download_orig() {
    source_index
    mkdir -p "$downloads"
    local line name
    line="$(cd "$downloads" && apt-get "${debian_source_apt_opts[@]}" source --print-uris -qq "$1" |
        awk '$2 ~ /\.orig\.tar\./' | head -n 1)"
    name="$(awk '{ print $2 }' <<<"$line")"
    debian_fetch_listed_file "$line" "$downloads" || fail "could not fetch $1's tarball"
    echo "$downloads/$name"
}

# 1. mingw-w64 12's headers, start-up objects and import libraries (the .deb of the headers links
#    them from mingw-w64-common), and Windows' zlib.
if [ ! -f "$mingw_root/.vexotune-ready" ]; then
    echo "setup-windows: unpacking Debian 13's mingw-w64 headers into $mingw_root" >&2
    rm -rf "$mingw_root"
    mkdir -p "$mingw_root"
    for package in mingw-w64-x86-64-dev mingw-w64-common libz-mingw-w64-dev; do
        file="$(download_binary "$package")"
        dpkg -x "$downloads/$file" "$mingw_root" || fail "could not unpack $file"
        echo "$file" >> "$mingw_root/.vexotune-packages"
    done
    [ -f "$mingw_root/usr/$triple/include/d2d1_3.h" ] || fail "the unpacked mingw-w64 headers lack d2d1_3.h"
    touch "$mingw_root/.vexotune-ready"
fi

# 2. The patched copy of JUCE; redone whenever the patch or the JUCE tree changes.
juce_stamp="$(cat "$juce_patch" "$deps/juce-8.0.6+ds/.vexotune-ready" | sha256sum | cut -d' ' -f1)"
if [ "$(cat "$juce_dir/.vexotune-ready" 2>/dev/null)" != "$juce_stamp" ]; then
    echo "setup-windows: copying JUCE to $juce_dir and patching it for MinGW" >&2
    rm -rf "$juce_dir"
    mkdir -p "$juce_dir"
    cp -a "$deps/juce-8.0.6+ds/." "$juce_dir/" # a real copy, even where deps/juce-8.0.6+ds is a link
    rm -f "$juce_dir/.vexotune-ready"
    patch -d "$juce_dir" -p1 --quiet --no-backup-if-mismatch < "$juce_patch" || fail "$juce_patch does not apply"
    echo "$juce_stamp" > "$juce_dir/.vexotune-ready"
fi

# 3. zlib (Debian's Windows build), libpng and libjpeg-turbo (Debian 13's sources), static.
cmake_windows=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
    "-DVEXOTUNE_MINGW_ROOT=$mingw_root" "-DCMAKE_INSTALL_PREFIX=$libs")
if [ ! -f "$libs/.vexotune-ready" ]; then
    echo "setup-windows: building zlib, libpng and libjpeg for Windows into $libs" >&2
    rm -rf "$libs" "$deps/win-libs-build"
    mkdir -p "$libs/lib/pkgconfig" "$libs/include" "$libs/bin" "$deps/win-libs-build"
    cp "$mingw_root/usr/$triple/include/zlib.h" "$mingw_root/usr/$triple/include/zconf.h" "$libs/include/"
    cp "$mingw_root/usr/$triple/lib/libz.a" "$libs/lib/"
    cat > "$libs/lib/pkgconfig/zlib.pc" <<'EOF'
prefix=/usr
libdir=${prefix}/lib
includedir=${prefix}/include

Name: zlib
Description: zlib compression library
Version: 1.3.1
Libs: -L${libdir} -lz
Cflags: -I${includedir}
EOF
    # pkg-config for these libraries only (JUCE's juceaide step clears PKG_CONFIG_LIBDIR, so a
    # plain variable would not reach the rest of the configure run)
    cat > "$libs/bin/$triple-pkg-config" <<'EOF'
#!/bin/sh
prefix="$(cd "$(dirname "$0")/.." && pwd)"
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= exec pkg-config --define-prefix --static "$@"
EOF
    chmod +x "$libs/bin/$triple-pkg-config"

    for package in libjpeg-turbo libpng1.6; do
        tarball="$(download_orig "$package")"
        src="$deps/win-libs-build/$package-src"
        mkdir -p "$src"
        tar -xf "$tarball" -C "$src" --strip-components=1 || fail "could not unpack $tarball"
        echo "$(basename "$tarball")" >> "$libs/.vexotune-sources"
    done
    log="$deps/win-libs-build.log"
    nice -n 10 cmake -S "$deps/win-libs-build/libjpeg-turbo-src" -B "$deps/win-libs-build/jpeg" "${cmake_windows[@]}" \
        -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >"$log" 2>&1 &&
        nice -n 10 cmake --build "$deps/win-libs-build/jpeg" -j "$jobs" >>"$log" 2>&1 &&
        cmake --install "$deps/win-libs-build/jpeg" >>"$log" 2>&1 ||
        fail "building libjpeg failed (log: $log)"
    # JUCE defines JPEG_INTERNALS, with which jpeglib.h reads jpegint.h (Debian installs it too)
    cp "$deps/win-libs-build/libjpeg-turbo-src/jpegint.h" "$libs/include/"
    nice -n 10 cmake -S "$deps/win-libs-build/libpng1.6-src" -B "$deps/win-libs-build/png" "${cmake_windows[@]}" \
        "-DVEXOTUNE_MINGW_PREFIX=$libs" "-DZLIB_ROOT=$libs" \
        -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_TOOLS=OFF -DPNG_EXECUTABLES=OFF >>"$log" 2>&1 &&
        nice -n 10 cmake --build "$deps/win-libs-build/png" -j "$jobs" >>"$log" 2>&1 &&
        cmake --install "$deps/win-libs-build/png" >>"$log" 2>&1 ||
        fail "building libpng failed (log: $log)"
    "$libs/bin/$triple-pkg-config" --exists libpng libjpeg zlib || fail "pkg-config does not find the built libraries"
    rm -rf "$deps/win-libs-build"
    touch "$libs/.vexotune-ready"
fi
# The libraries' own .pc files name the folder they were built in; make every path in them follow
# `prefix`, which the wrapper's --define-prefix takes from where the folder is now, so that a
# checkout (deps/ with it) can move.
for pc in "$libs"/lib/pkgconfig/*.pc; do
    built_in="$(sed -n 's/^prefix=//p' "$pc")"
    if [ "$built_in" != /usr ] && [ -n "$built_in" ]; then
        sed -i "/^prefix=/! s|$built_in|\${prefix}|g" "$pc"
    fi
done

# 4. The validator for Windows, from the same SDK tarballs as the Linux one. The SDK tells the
#    platform before project() reads the toolchain file, so it is told Windows up front; the
#    validator's entry point is wmain, which MinGW links with -municode.
validator="$vst3_build/bin/validator.exe"
vst3_stamp="$(basename "$linux_sdk")"
if [ "$(cat "$vst3_build/.vexotune-ready" 2>/dev/null)" != "$vst3_stamp" ] || [ ! -f "$validator" ]; then
    echo "setup-windows: building the VST3 validator for Windows in $vst3_build" >&2
    rm -rf "$vst3_src" "$vst3_build"
    mkdir -p "$vst3_src"
    cp -a "$linux_sdk/." "$vst3_src/"
    sed -i 's/^    elseif(UNIX OR ANDROID_PLATFORM)/    elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")\n        set(SMTG_WIN TRUE CACHE INTERNAL ${SMTG_PLATFORM_DETECTION_COMMENT})\n&/' \
        "$vst3_src/cmake/modules/SMTG_DetectPlatform.cmake"
    grep -q 'CMAKE_SYSTEM_NAME STREQUAL "Windows"' "$vst3_src/cmake/modules/SMTG_DetectPlatform.cmake" ||
        fail "could not teach the VST3 SDK's platform detection about cross builds"
    printf '\nif(MINGW)\n    target_link_options(validator PRIVATE -municode)\nendif()\n' \
        >> "$vst3_src/public.sdk/samples/vst-hosting/validator/CMakeLists.txt"
    log="$vst3_build.log"
    mkdir -p "$vst3_build"
    nice -n 10 cmake -S "$vst3_src" -B "$vst3_build" -DCMAKE_SYSTEM_NAME=Windows "${cmake_windows[@]}" \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
        -DSMTG_ADD_VST3_UTILITIES=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF \
        -DSMTG_CREATE_PLUGIN_LINK=OFF >"$log" 2>&1 ||
        fail "configuring the VST3 SDK for Windows failed (log: $log)"
    grep -q '^SMTG_WIN:INTERNAL=TRUE' "$vst3_build/CMakeCache.txt" || fail "the VST3 SDK did not take the build for Windows"
    nice -n 10 cmake --build "$vst3_build" -j "$jobs" --target validator >>"$log" 2>&1 ||
        fail "building the Windows validator failed (log: $log)"
    [ -f "$validator" ] || fail "the build left no validator at $validator"
    echo "$vst3_stamp" > "$vst3_build/.vexotune-ready"
fi

echo "setup-windows: ready (validator: $validator)" >&2

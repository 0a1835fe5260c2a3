# The Windows x64 cross build (mingw-w64, set up by scripts/setup-windows.sh), shared by the
# Windows check and the packaging: `windows_cross_build TARGET...` configures $winbuild once and
# builds the targets into it. Needs $root, $deps, $winbuild and $jobs; says what failed on stderr.
windows_cross_build() {
    mkdir -p "$winbuild"
    # The plug-in's JUCE is the patched copy, its image libraries the Windows ones.
    if [ ! -f "$winbuild/build.ninja" ]; then
        nice -n 10 cmake -S "$root" -B "$winbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/MingwToolchain.cmake" \
            "-DVEXOTUNE_MINGW_ROOT=$deps/win-mingw-w64" \
            "-DVEXOTUNE_MINGW_PREFIX=$deps/win-libs" \
            "-DPKG_CONFIG_EXECUTABLE=$deps/win-libs/bin/x86_64-w64-mingw32-pkg-config" \
            "-DVEXOTUNE_JUCE_DIR=$deps/win-juce-8.0.6+ds" \
            -DVEXOTUNE_BUILD_TESTS=OFF -DVEXOTUNE_BUILD_BENCH=OFF >"$winbuild/configure.log" 2>&1 || {
            echo "windows: configuring the cross build failed (log: $winbuild/configure.log)" >&2
            return 1
        }
    fi
    if ! nice -n 10 cmake --build "$winbuild" -j "$jobs" --target "$@" >"$winbuild/build.log" 2>&1; then
        grep -E ' error:|FAILED:' "$winbuild/build.log" | head -n 40 >&2 || true
        echo "windows: the cross build failed (log: $winbuild/build.log)" >&2
        return 1
    fi
}

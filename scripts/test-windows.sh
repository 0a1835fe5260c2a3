#!/usr/bin/env bash
# The Windows x64 portability check: cross-builds the VST3, the Standalone and the renderer for
# Windows with mingw-w64 (scripts/setup-windows.sh sets it up), then under wine
#   1. runs Steinberg's validator, built for Windows, on the bundle: plain and extensive (-e);
#   2. renders the demo phrase through the Windows VST3 with the Windows renderer and compares the
#      result with the Linux renderer's through the Linux VST3, sample by sample.
# Windows builds that ship are made with MSVC; this check catches Windows-only code that does not
# compile, wrong platform conditionals and Windows path handling.
#   VEXOTUNE_BUILD_DIR      the Linux build (default build/), for the reference render
#   VEXOTUNE_WIN_BUILD_DIR  the Windows build (default build-win/)
#   --skip-setup            leave out scripts/setup-windows.sh (the test suite has run it)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"
winbuild="${VEXOTUNE_WIN_BUILD_DIR:-$root/build-win}"
deps="$root/deps"
jobs="${VEXOTUNE_JOBS:-2}"

if [ "${1:-}" != "--skip-setup" ]; then
    bash "$root/scripts/setup-windows.sh"
fi

check_prefix=windows
source "$root/scripts/lib/checks.sh"
source "$root/scripts/lib/display.sh"

# wine keeps its Windows folders in the build, never in the user's ~/.wine.
export WINEPREFIX="$winbuild/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no prompts for .NET or Gecko
mkdir -p "$winbuild"
start=$SECONDS

# The cross build: the plug-in's JUCE is the patched copy, its image libraries the Windows ones.
if [ ! -f "$winbuild/build.ninja" ]; then
    nice -n 10 cmake -S "$root" -B "$winbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/MingwToolchain.cmake" \
        "-DVEXOTUNE_MINGW_ROOT=$deps/win-mingw-w64" \
        "-DVEXOTUNE_MINGW_PREFIX=$deps/win-libs" \
        "-DPKG_CONFIG_EXECUTABLE=$deps/win-libs/bin/x86_64-w64-mingw32-pkg-config" \
        "-DVEXOTUNE_JUCE_DIR=$deps/win-juce-8.0.6+ds" \
        -DVEXOTUNE_BUILD_TESTS=OFF -DVEXOTUNE_BUILD_BENCH=OFF >"$winbuild/configure.log" 2>&1 || {
        echo "windows: configuring the cross build failed (log: $winbuild/configure.log)" >&2
        exit 1
    }
fi
if ! nice -n 10 cmake --build "$winbuild" -j "$jobs" --target Vexotune_VST3 Vexotune_Standalone vexotune-render \
    >"$winbuild/build.log" 2>&1; then
    grep -E ' error:|FAILED:' "$winbuild/build.log" | head -n 40 >&2 || true
    echo "windows: the cross build failed (log: $winbuild/build.log)" >&2
    exit 1
fi
echo "windows: cross build done in $((SECONDS - start)) s"

bundle="$winbuild/Vexotune_artefacts/Release/VST3/Vexotune.vst3"
module="$bundle/Contents/x86_64-win/Vexotune.vst3"
standalone="$winbuild/Vexotune_artefacts/Release/Standalone/Vexotune.exe"
renderer="$winbuild/bin/vexotune-render.exe"
validator="$deps/win-vst3sdk-build/bin/validator.exe"

# Built as Windows binaries that need nothing beyond Windows' own DLLs.
imports_only_windows() {
    local file="$1" dlls
    [ -f "$file" ] || { echo "windows: $file was not built" >&2; return 1; }
    dlls="$(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)"
    echo "windows: $(basename "$file") imports: $(echo $dlls)"
    ! grep -qE '^(libstdc\+\+|libgcc|libwinpthread|zlib|libpng|libjpeg)' <<<"$dlls"
}
check "the VST3 module imports only Windows DLLs" imports_only_windows "$module"
check "the Standalone imports only Windows DLLs" imports_only_windows "$standalone"
check "the bundle has its moduleinfo.json" test -s "$bundle/Contents/Resources/moduleinfo.json"

# wine shows every window through an X display, and JUCE's hidden message window is a window:
# without a display the plug-in's posted messages never arrive, and a preset's values never
# reach the host, which then writes its stale ones back. The check has an X server of its own,
# with its prefix's wineserver started inside it.
wineserver -k 2>/dev/null || true
start_display "$winbuild/xvfb.log" 2560x1440x24 || { echo "windows: Xvfb did not start" >&2; exit 1; }
trap 'wineserver -k 2>/dev/null || true; kill "$display_pid" 2>/dev/null || true' EXIT

# Steinberg's validator under wine, with the bundle's Windows path.
run_validator() {
    local log="$winbuild/validator$1.log" summary
    wine "$validator" $1 "$(winepath -w "$bundle")" >"$log" 2>&1 || {
        echo "windows: the validator exited with an error (log: $log)" >&2
        tail -n 20 "$log" >&2
        return 1
    }
    summary="$(grep -aoE 'Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1)"
    echo "windows: validator ${1:-plain}: $summary"
    [[ "$summary" =~ Result:\ ([0-9]+)\ tests\ passed,\ 0\ tests\ failed ]] && [ "${BASH_REMATCH[1]}" -gt 0 ]
}
check "VST3 validator under wine" run_validator ""
check "VST3 validator under wine, extensive" run_validator "-e"

# The same audio from the Windows build as from the Linux one: the demo phrase through the factory
# preset "Arp Climber" (a tempo-synced step pattern with glides) a fifth up, 80 % wet, rendered as
# 32-bit float by each renderer through its own VST3.
compare_renders() {
    local dir="$winbuild/render-check"
    rm -rf "$dir"
    mkdir -p "$dir"
    nice -n 10 bash "$root/scripts/build.sh" --target vexotune-render vexotune-demo-signal >/dev/null || return 1
    "$build/bin/vexotune-demo-signal" "$dir/input.wav" 4 || return 1
    local settings=(--bits 32 --bpm 120 --play --preset "Arp Climber" --set wheel=7 --set mix=80)
    "$build/bin/vexotune-render" "$dir/input.wav" "$dir/linux.wav" "${settings[@]}" --quiet || return 1
    wine "$renderer" "$(winepath -w "$dir/input.wav")" "$(winepath -w "$dir/windows.wav")" "${settings[@]}" \
        --plugin "$(winepath -w "$bundle")" --quiet || return 1
    python3 "$root/scripts/windows/compare-wav.py" "$dir/linux.wav" "$dir/windows.wav" 1e-4
}
check "the Windows render matches the Linux render" compare_renders

# A project moved from a Windows studio to a Linux one, and back, keeps its sound: a host state
# saved by one build loads in the other to the same parameters and preset identity.
state_travels() { # from-renderer, to-renderer, name, settings...
    local dir="$winbuild/state-check" from="$1" to="$2" name="$3"
    shift 3
    "$from" "$dir/input.wav" "$dir/$name.wav" "$@" --save-state "$dir/$name.vststate" || return 1
    "$to" "$dir/input.wav" "$dir/$name-moved.wav" --state "$dir/$name.vststate" \
        --save-state "$dir/$name-moved.vststate" || return 1
    python3 "$root/scripts/windows/state-xml.py" "$dir/$name.vststate" >"$dir/$name.xml" &&
        python3 "$root/scripts/windows/state-xml.py" "$dir/$name-moved.vststate" >"$dir/$name-moved.xml" &&
        diff "$dir/$name.xml" "$dir/$name-moved.xml" >&2
}
linux_render() { # input, output, options: paths as Linux sees them
    "$build/bin/vexotune-render" "$@" --quiet
}
windows_render() { # the same, through the Windows renderer and bundle under wine
    local arguments=() argument
    for argument in "$@"; do
        if [[ "$argument" == /* ]]; then arguments+=("$(winepath -w "$argument")"); else arguments+=("$argument"); fi
    done
    wine "$renderer" "${arguments[@]}" --plugin "$(winepath -w "$bundle")" --quiet
}
states_travel() {
    local dir="$winbuild/state-check"
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bin/vexotune-demo-signal" "$dir/input.wav" 1 || return 1
    state_travels windows_render linux_render windows-to-linux --preset "Arp Climber" --set wheel=7 --set mode=RAND &&
        state_travels linux_render windows_render linux-to-windows --preset "Robot Stairs" --set mix=55 --set fine=on
}
check "a host state saved on Windows loads on Linux to the same settings, and back" states_travel

# The editor drawn by Windows code: the Windows Standalone under wine, in this X server. wine's
# Direct2D draws nothing here, so it runs on JUCE's software renderer (VEXOTUNE_SOFTWARE_RENDERER=1).
# Fails for a window that never shows, stays 1 x 1, or is blank or half drawn.
screens="$winbuild/screens"
spread() { # image, crop geometry: the standard deviation of its pixels there, 0 … 1
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:
}
standalone_drawn() {
    rm -rf "$screens"
    mkdir -p "$screens"
    # A first start: no saved theme or window, as for a new user. And fonts, as every Windows
    # has: wine brings none of its own here, and without any JUCE finds no glyph for any text.
    find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune' -type d -prune -exec rm -rf {} + 2>/dev/null || true
    # wine links the prefix's Documents to the real home; presets saved here stay in the prefix.
    local documents
    for documents in "$WINEPREFIX"/drive_c/users/*/Documents; do
        if [ -L "$documents" ]; then rm -f "$documents"; fi
        mkdir -p "$documents"
        rm -rf "$documents/Vexotune"
    done
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
    VEXOTUNE_SOFTWARE_RENDERER=1 wine "$standalone" >"$screens/standalone.log" 2>&1 &
    disown # ended with the wineserver below
    local window="" width=0 height=0 until=$((SECONDS + 240)) top bottom
    while [ "$SECONDS" -lt "$until" ]; do
        sleep 5
        window="$(xdotool search --onlyvisible --name '^Vexotune$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] || continue
        eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
        width="$WIDTH" height="$HEIGHT"
        [ "$width" -ge 1120 ] && [ "$height" -ge 700 ] || continue
        import -window "$window" "$screens/standalone.png" 2>/dev/null || continue
        # The editor fills the window's bottom 1120 x 700 (the title and the Standalone's
        # notice bar above it): both halves must show its drawing.
        top="$(spread "$screens/standalone.png" "1120x350+$(((width - 1120) / 2))+$((height - 701))")"
        bottom="$(spread "$screens/standalone.png" "1120x350+$(((width - 1120) / 2))+$((height - 351))")"
        if awk -v a="$top" -v b="$bottom" 'BEGIN { exit !(a > 0.05 && b > 0.05) }'; then
            echo "windows: the Standalone's window is ${width} x ${height}, drawn after $((240 - until + SECONDS)) s (spread $top / $bottom)"
            return 0
        fi
    done
    echo "windows: the Standalone's window is ${width} x ${height} and not drawn (${window:-no window}; $screens)" >&2
    return 1
}
check "the Windows Standalone shows the editor, drawn (software renderer)" standalone_drawn

# The same editor as on Linux: the Linux Standalone in the same state (fresh settings: "Init",
# Neon, no audio device) in the same X server, compared region by region at an eighth of the
# 1120 x 700 canvas, where fonts and anti-aliasing no longer count; a blank region differs by 0.09
# or more. At 1120 x 700 and, both windows made larger, at 1440 x 900.
editor_area() { # capture, output, editor width: the window's bottom part that holds the editor,
    local size height border editor_height=$(($3 * 700 / 1120)) # inside its border, as 1120 x 700
    size="$(identify -format '%w %h' "$1")"
    height="${size#* }" border=$(((${size% *} - $3) / 2))
    convert "$1" -crop "$3x$editor_height+$border+$((height - editor_height - border))" +repage -resize '1120x700!' "$2"
}
resize_editor() { # window, editor width: the window's frame stays, its editor takes the width
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    local from
    from="$(editor_width_of "$1")"
    xdotool windowsize "$1" $((WIDTH - from + $2)) $((HEIGHT - from * 700 / 1120 + $2 * 700 / 1120))
    sleep 3
}
editor_width_of() { cat "$screens/width-$1" 2>/dev/null || echo 1120; }
compare_regions() { # label: the two editor images of that label, region by region
    local region name geometry difference worst=0
    for region in preset-bar:390x42+350+12 wheel:356x356+16+72 glass:352x356+384+72 scope:356x356+748+72 \
        steps:1088x130+16+440 controls:1088x112+16+580; do
        name="${region%%:*}" geometry="${region#*:}"
        convert "$screens/linux-editor-$1.png" -crop "$geometry" +repage -scale 12.5% "$screens/$name-linux-$1.png"
        convert "$screens/windows-editor-$1.png" -crop "$geometry" +repage -scale 12.5% "$screens/$name-windows-$1.png"
        difference="$(compare -metric RMSE "$screens/$name-linux-$1.png" "$screens/$name-windows-$1.png" null: 2>&1 |
            sed -E 's/.*\(([0-9.e-]+)\).*/\1/')"
        echo "windows: at $1 the editor region $name differs by $difference"
        awk -v d="$difference" 'BEGIN { exit !(d < 0.07) }' || worst=1
    done
    [ "$worst" -eq 0 ]
}
editors_match() {
    local home pid linux windows ok=0 width
    home="$(mktemp -d)"
    HOME="$home" "$build/Vexotune_artefacts/Release/Standalone/Vexotune" >"$screens/linux.log" 2>&1 &
    pid=$!
    linux="$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Vexotune$' 2>/dev/null | head -n 1)"
    windows="$(xdotool search --onlyvisible --name '^Vexotune$' 2>/dev/null | grep -vxF "$linux" | head -n 1)"
    sleep 3 # the Linux editor's first frames
    for width in 1120 1440; do
        if [ "$width" -ne 1120 ]; then
            resize_editor "$linux" "$width" && echo "$width" >"$screens/width-$linux"
            resize_editor "$windows" "$width" && echo "$width" >"$screens/width-$windows"
        fi
        # The two windows overlap: each is raised before its picture is taken.
        xdotool windowraise "$linux" && sleep 1 && import -window "$linux" "$screens/linux-$width.png" 2>/dev/null &&
            xdotool windowraise "$windows" && sleep 1 && import -window "$windows" "$screens/windows-$width.png" 2>/dev/null &&
            editor_area "$screens/linux-$width.png" "$screens/linux-editor-$width.png" "$width" &&
            editor_area "$screens/windows-$width.png" "$screens/windows-editor-$width.png" "$width" &&
            compare_regions "$width" || ok=1
    done
    resize_editor "$windows" 1120 && rm -f "$screens/width-$windows"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    return "$ok"
}
check "the Windows editor matches the Linux editor region by region" editors_match

# Used with the pointer: each action changes the picture where it aims, and closing a sheet or
# a menu brings back the picture from before. The theme chosen lands in the settings file in the
# prefix, as on Windows.
windows_window() { xdotool search --onlyvisible --name '^Vexotune$' 2>/dev/null | head -n 1; }
press_canvas() { # x, y on the 1120 x 700 canvas: the real pointer there, one click
    local window
    window="$(windows_window)"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    local border=$(((WIDTH - 1120) / 2))
    xdotool mousemove $((X + border + $1)) $((Y + HEIGHT - 700 - border + $2)) sleep 0.3 click 1
    sleep 2
}
shot() { # name: the Windows editor now
    import -window "$(windows_window)" "$screens/$1-window.png" 2>/dev/null &&
        editor_area "$screens/$1-window.png" "$screens/$1.png" 1120
}
region_difference() { # name a, name b, crop geometry: RMSE 0 … 1
    convert "$screens/$1.png" -crop "$3" +repage "$screens/a-region.png" &&
        convert "$screens/$2.png" -crop "$3" +repage "$screens/b-region.png" &&
        compare -metric RMSE "$screens/a-region.png" "$screens/b-region.png" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}
changed() { # before, after, geometry, what
    local d
    d="$(region_difference "$1" "$2" "$3")"
    echo "windows: $4 changes its region by $d"
    awk -v d="$d" 'BEGIN { exit !(d > 0.03) }'
}
unchanged() { # before, after, geometry, what
    local d
    d="$(region_difference "$1" "$2" "$3")"
    echo "windows: $4 leaves the picture within $d"
    awk -v d="$d" 'BEGIN { exit !(d < 0.02) }' # the logo blinks on its own
}
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
menu_opens() { # windows before: the menu is one more, Escape takes it away again
    local open
    press_canvas 1043 666
    open="$(visible_windows)"
    xdotool key Escape
    sleep 1
    echo "windows: the theme menu makes $(($open - $1)) window(s) more; closed, $(($(visible_windows) - $1))"
    [ "$open" -gt "$1" ] && [ "$(visible_windows)" -eq "$1" ]
}
pointer_actions() {
    local whole=1120x700+0+0 settings
    [ -n "$(windows_window)" ] || return 1
    shot start &&
        press_canvas 800 32 && shot die && changed start die 1088x130+16+440 "the STEPS die" &&
        press_canvas 661 32 && shot next && changed die next 390x42+350+12 "the next preset" &&
        press_canvas 45 30 && shot about && changed next about "$whole" "the logo (about sheet)" &&
        press_canvas 560 660 && shot closed && unchanged next closed "$whole" "a press on the about sheet" &&
        menu_opens "$(visible_windows)" && shot menu-closed &&
        unchanged next menu-closed "$whole" "the theme menu, opened and closed" &&
        press_canvas 1043 666 && xdotool key Down Down Return && sleep 2 && shot theme &&
        changed next theme "$whole" "a theme from the menu" || return 1
    settings="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune/Vexotune.settings' | head -n 1)"
    echo "windows: the settings file ${settings#"$WINEPREFIX/"} holds $(grep -o '<VALUE name="theme"[^>]*>' "$settings" 2>/dev/null)"
    grep -q '<VALUE name="theme" val="Mono Cyan"/>' "$settings" 2>/dev/null
}
check "the Windows editor used with the pointer" pointer_actions

# User presets travel too, under names beyond ASCII: one saved through each build's own editor
# (the real pointer and keyboard at SAVE) loads in both renderers to the same settings and name.
preset_name="Café über ±"
save_through_editor() { # window, left and top of its editor: SAVE, the name, Return
    xdotool mousemove $(($2 + 713)) $(($3 + 32)) sleep 0.3 click 1 sleep 1 key ctrl+a
    xdotool type --delay 40 "$preset_name"
    xdotool key Return
    sleep 2
}
editor_origin() { # window: prints the left and top of its 1120 x 700 editor on the screen
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$((X + (WIDTH - 1120) / 2)) $((Y + HEIGHT - 700 - (WIDTH - 1120) / 2))"
}
presets_travel() {
    local dir="$winbuild/preset-check" window home pid windows_file linux_file file side left top
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bin/vexotune-demo-signal" "$dir/input.wav" 1 || return 1

    window="$(windows_window)"
    [ -n "$window" ] || return 1
    save_through_editor "$window" $(editor_origin "$window")
    windows_file="$(find "$WINEPREFIX/drive_c/users" -path '*/Documents/Vexotune/Presets/*' -name '*.vexotune' | head -n 1)"

    home="$(mktemp -d)"
    HOME="$home" "$build/Vexotune_artefacts/Release/Standalone/Vexotune" >"$dir/linux.log" 2>&1 &
    pid=$!
    window="$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Vexotune$' 2>/dev/null | head -n 1)"
    sleep 2
    # The RANGE die first, so that the Linux preset's sound differs from the Windows one.
    read -r left top <<<"$(editor_origin "$window")"
    xdotool mousemove $((left + 974)) $((top + 32)) sleep 0.3 click 1 sleep 1
    save_through_editor "$window" $(editor_origin "$window")
    linux_file="$(find "$home" -name '*.vexotune' | head -n 1)"
    cp "$linux_file" "$dir/linux.vexotune" 2>/dev/null
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"

    for file in "$windows_file" "$dir/linux.vexotune"; do
        [ -s "$file" ] || { echo "windows: no preset saved (${file:-none})" >&2; return 1; }
    done
    echo "windows: saved by the Windows editor: ${windows_file##*/}; by the Linux editor: ${linux_file##*/}"
    [ "${windows_file##*/}" = "$preset_name.vexotune" ] && [ "${linux_file##*/}" = "$preset_name.vexotune" ] || return 1
    cp "$windows_file" "$dir/windows.vexotune"
    for side in windows linux; do
        mkdir -p "$dir/$side" && cp "$dir/$side.vexotune" "$dir/$side/$preset_name.vexotune"
        linux_render "$dir/input.wav" "$dir/$side-linux.wav" --preset "$dir/$side/$preset_name.vexotune" \
            --save-state "$dir/$side-linux.vststate" &&
            windows_render "$dir/input.wav" "$dir/$side-windows.wav" --preset "$dir/$side/$preset_name.vexotune" \
                --save-state "$dir/$side-windows.vststate" || return 1
        python3 "$root/scripts/windows/state-xml.py" "$dir/$side-linux.vststate" >"$dir/$side-linux.xml" &&
            python3 "$root/scripts/windows/state-xml.py" "$dir/$side-windows.vststate" >"$dir/$side-windows.xml" &&
            diff "$dir/$side-linux.xml" "$dir/$side-windows.xml" >&2 &&
            grep -q 'presetName="Caf&#233; &#252;ber &#177;" presetUser="1"' "$dir/$side-linux.xml" || return 1
    done
    ! cmp -s "$dir/windows-linux.xml" "$dir/linux-linux.xml" # two different sounds, not one default
}
check "a user preset saved on each system under a non-ASCII name loads on both" presets_travel
wineserver -k 2>/dev/null || true

echo "windows: done in $((SECONDS - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

# shellcheck shell=bash
# The editor on Windows code, sourced by scripts/test-windows.sh once the builds are checked: the
# Windows Standalone under wine drawn, compared with the Linux one, used with the real pointer,
# and user presets saved through each build's editor. Uses the check's variables (root, build,
# winbuild, standalone, WINEPREFIX) and functions (check, linux_render, windows_render,
# same_plugin_state).

screens="$winbuild/screens"

# Pictures: the editor within a window's capture, and how two pictures differ.
editor_area() { # capture, output, editor width: the window's bottom part that holds the editor
    local size height border editor_height=$(($3 * 700 / 1120)) # (inside its border), as 1120 x 700
    size="$(identify -format '%w %h' "$1")"
    height="${size#* }" border=$(((${size% *} - $3) / 2))
    convert "$1" -crop "$3x$editor_height+$border+$((height - editor_height - border))" +repage -resize '1120x700!' "$2"
}
editor_origin() { # window: prints the left and top of its 1120 x 700 editor on the screen
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$((X + (WIDTH - 1120) / 2)) $((Y + HEIGHT - 700 - (WIDTH - 1120) / 2))"
}
spread() { # image, crop geometry: the standard deviation of its pixels there, 0 … 1
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:
}
rmse() { # image a, image b: how far apart they are, 0 … 1
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}
# The Windows Standalone's window (the only window named so while no Linux one is open).
windows_window() { xdotool search --onlyvisible --name '^Vexotune$' 2>/dev/null | head -n 1; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
press_in() { # window, x, y on its 1120 x 700 canvas: the real pointer there, one click
    local left top
    read -r left top <<<"$(editor_origin "$1")"
    xdotool mousemove $((left + $2)) $((top + $3)) sleep 0.3 click 1
    sleep 2
}

# The editor drawn by Windows code: the Windows Standalone under wine, in this X server. wine's
# Direct2D draws nothing here, so it runs on JUCE's software renderer (VEXOTUNE_SOFTWARE_RENDERER=1).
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
    wait_until_drawn standalone
}
# Waits up to 4 minutes for the Standalone's window to show its editor drawn, captured as
# $screens/<label>.png. Fails for a window that never shows, stays 1 x 1, or is blank or half drawn.
wait_until_drawn() { # label
    local window="" width=0 height=0 until=$((SECONDS + 240)) top bottom
    while [ "$SECONDS" -lt "$until" ]; do
        sleep 5
        window="$(windows_window)"
        [ -n "$window" ] || continue
        eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
        width="$WIDTH" height="$HEIGHT"
        [ "$width" -ge 1120 ] && [ "$height" -ge 700 ] || continue
        import -window "$window" "$screens/$1.png" 2>/dev/null || continue
        # The editor fills the window's bottom 1120 x 700 (the title and the Standalone's
        # notice bar above it): both halves must show its drawing.
        editor_area "$screens/$1.png" "$screens/$1-editor.png" 1120 || continue
        top="$(spread "$screens/$1-editor.png" 1120x350+0+0)"
        bottom="$(spread "$screens/$1-editor.png" 1120x350+0+350)"
        if below 0.05 "$top" && below 0.05 "$bottom"; then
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
resize_editor() { # window, its editor's width now, the width wanted: the window's frame stays
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    xdotool windowsize "$1" $((WIDTH - $2 + $3)) $((HEIGHT - $2 * 700 / 1120 + $3 * 700 / 1120))
    sleep 3
}
compare_regions() { # label: the two editor images of that label, region by region
    local region name geometry difference worst=0
    for region in preset-bar:390x42+350+12 wheel:356x356+16+72 glass:352x356+384+72 scope:356x356+748+72 \
        steps:1088x130+16+440 controls:1088x112+16+580; do
        name="${region%%:*}" geometry="${region#*:}"
        convert "$screens/linux-editor-$1.png" -crop "$geometry" +repage -scale 12.5% "$screens/$name-linux-$1.png"
        convert "$screens/windows-editor-$1.png" -crop "$geometry" +repage -scale 12.5% "$screens/$name-windows-$1.png"
        difference="$(rmse "$screens/$name-linux-$1.png" "$screens/$name-windows-$1.png")"
        echo "windows: at $1 the editor region $name differs by $difference"
        below "$difference" 0.07 || worst=1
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
            resize_editor "$linux" 1120 "$width" && resize_editor "$windows" 1120 "$width"
        fi
        # The two windows overlap: each is raised before its picture is taken.
        xdotool windowraise "$linux" && sleep 1 && import -window "$linux" "$screens/linux-$width.png" 2>/dev/null &&
            xdotool windowraise "$windows" && sleep 1 && import -window "$windows" "$screens/windows-$width.png" 2>/dev/null &&
            editor_area "$screens/linux-$width.png" "$screens/linux-editor-$width.png" "$width" &&
            editor_area "$screens/windows-$width.png" "$screens/windows-editor-$width.png" "$width" &&
            compare_regions "$width" || ok=1
    done
    resize_editor "$windows" 1440 1120
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    return "$ok"
}
check "the Windows editor matches the Linux editor region by region" editors_match

# Used with the pointer: each action changes the picture where it aims, and closing a sheet or
# a menu brings back the picture from before. The theme chosen lands in the settings file in the
# prefix, as on Windows.
press_canvas() { press_in "$(windows_window)" "$1" "$2"; } # x, y on the Windows editor's canvas
shot() { # name: the Windows editor now
    import -window "$(windows_window)" "$screens/$1-window.png" 2>/dev/null &&
        editor_area "$screens/$1-window.png" "$screens/$1.png" 1120
}
region_difference() { # name a, name b, crop geometry: RMSE 0 … 1
    convert "$screens/$1.png" -crop "$3" +repage "$screens/a-region.png" &&
        convert "$screens/$2.png" -crop "$3" +repage "$screens/b-region.png" &&
        rmse "$screens/a-region.png" "$screens/b-region.png"
}
changed() { # before, after, geometry, what
    local d
    d="$(region_difference "$1" "$2" "$3")"
    echo "windows: $4 changes its region by $d"
    below 0.03 "$d"
}
unchanged() { # before, after, geometry, what
    local d
    d="$(region_difference "$1" "$2" "$3")"
    echo "windows: $4 leaves the picture within $d"
    below "$d" 0.02 # the logo blinks on its own
}
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
windows_more_than() { [ "$(visible_windows)" -gt "$1" ]; }
windows_exactly() { [ "$(visible_windows)" -eq "$1" ]; }
# Presses the theme button and waits for the menu (with its shadow's windows): a menu window takes
# a few seconds under wine on a busy machine. Prints how many windows are visible then.
theme_menu_open() { # visible windows before
    press_canvas 1043 666
    wait_for 15 windows_more_than "$1" || true
    visible_windows
}
theme_menu_opened() {
    local before
    before="$(visible_windows)"
    [ "$(theme_menu_open "$before")" -gt "$before" ]
}
menu_opens() { # windows before: the menu comes, Escape takes it away again
    local open closed
    open="$(theme_menu_open "$1")"
    xdotool key Escape
    wait_for 15 windows_exactly "$1" || true
    closed="$(visible_windows)"
    echo "windows: the theme menu makes $((open - $1)) window(s) more; closed, $((closed - $1))"
    [ "$open" -gt "$1" ] && [ "$closed" -eq "$1" ]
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
        theme_menu_opened && xdotool key Down Down Return && sleep 2 && shot theme &&
        changed next theme "$whole" "a theme from the menu" || return 1
    settings="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune/Vexotune.settings' | head -n 1)"
    echo "windows: the settings file ${settings#"$WINEPREFIX/"} holds $(grep -o '<VALUE name="theme"[^>]*>' "$settings" 2>/dev/null)"
    grep -q '<VALUE name="theme" val="Mono Cyan"/>' "$settings" 2>/dev/null
}
check "the Windows editor used with the pointer" pointer_actions

# User presets travel too, under names beyond ASCII: one saved through each build's own editor
# (the real pointer and keyboard at SAVE) loads in both renderers to the same settings and name.
preset_name="Café über ±"
save_through_editor() { # window: SAVE, the name, Return
    press_in "$1" 713 32
    xdotool key ctrl+a
    xdotool type --delay 40 "$preset_name"
    xdotool key Return
    sleep 2
}
presets_travel() {
    local dir="$winbuild/preset-check" window home pid windows_file linux_file file side
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bin/vexotune-demo-signal" "$dir/input.wav" 1 || return 1

    window="$(windows_window)"
    [ -n "$window" ] || return 1
    save_through_editor "$window"
    windows_file="$(find "$WINEPREFIX/drive_c/users" -path '*/Documents/Vexotune/Presets/*' -name '*.vexotune' | head -n 1)"

    home="$(mktemp -d)"
    HOME="$home" "$build/Vexotune_artefacts/Release/Standalone/Vexotune" >"$dir/linux.log" 2>&1 &
    pid=$!
    window="$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Vexotune$' 2>/dev/null | head -n 1)"
    sleep 2
    press_in "$window" 974 32 # the RANGE die first, so that the Linux preset's sound differs
    save_through_editor "$window"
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
        same_plugin_state "$dir/$side-linux.vststate" "$dir/$side-windows.vststate" &&
            grep -q 'presetName="Caf&#233; &#252;ber &#177;" presetUser="1"' "$dir/$side-linux.xml" || return 1
    done
    ! cmp -s "$dir/windows-linux.xml" "$dir/linux-linux.xml" # two different sounds, not one default
}
check "a user preset saved on each system under a non-ASCII name loads on both" presets_travel

# A Windows user whose editor stays black (as wine's Direct2D leaves it) turns "Software drawing" on
# in the theme menu with the real pointer and closes the Standalone; the choice is still in the
# settings file, and the Standalone, started again without the environment variable, is drawn, its
# theme menu too.
# Opens the theme menu and prints its window (JUCE names it "menu"; its shadow's edges are windows
# of their own, unnamed); nothing when none came.
open_theme_menu_window() {
    theme_menu_open "$(visible_windows)" >/dev/null
    sleep 1 # placed and sized once all of its windows are there
    xdotool search --onlyvisible --name '^menu$' 2>/dev/null | head -n 1
}
software_drawing_chosen() {
    wineserver -k 2>/dev/null || true # the Standalone of the checks above
    local settings window before menu
    find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune' -type d -prune -exec rm -rf {} + 2>/dev/null || true
    wine "$standalone" >"$screens/black.log" 2>&1 &
    disown
    for _ in $(seq 48); do
        sleep 5
        window="$(windows_window)"
        [ -n "$window" ] || continue
        eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
        [ "$WIDTH" -ge 1120 ] && [ "$HEIGHT" -ge 700 ] && break
    done
    [ -n "$window" ] || { echo "windows: no Standalone window" >&2; return 1; }
    sleep 5
    import -window root "$screens/black.png" 2>/dev/null || true
    # The theme button, then the menu's last item: "Software drawing".
    menu="$(open_theme_menu_window)"
    [ -n "$menu" ] || { echo "windows: the theme menu did not open" >&2; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$menu" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root "$screens/theme-menu.png" 2>/dev/null || true
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) sleep 0.3 click 1
    sleep 3
    # Closed as a person closes it (the Standalone saves its own settings as it quits).
    python3 "$root/scripts/hosts/close-window.py" "$window" && timeout 60 wineserver -w || {
        echo "windows: the Standalone did not close" >&2
        return 1
    }
    settings="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune/Vexotune.settings' | head -n 1)"
    grep -q 'name="softwareDrawing" val="1"' "$settings" 2>/dev/null || {
        echo "windows: the choice is not in the settings file (${settings:-none})" >&2
        return 1
    }
    wine "$standalone" >"$screens/chosen.log" 2>&1 &
    disown
    wait_until_drawn software-drawing-chosen || return 1
    # Its menus too: each is a window of its own.
    menu="$(open_theme_menu_window)"
    [ -n "$menu" ] && sleep 1 && import -window "$menu" "$screens/software-drawing-menu.png" 2>/dev/null || return 1
    xdotool key Escape
    local drawn
    drawn="$(convert "$screens/software-drawing-menu.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
    echo "windows: the theme menu's window, drawn with the choice on: spread $drawn"
    below 0.05 "$drawn"
}
check "\"Software drawing\" chosen in the theme menu: the restarted Standalone is drawn" software_drawing_chosen

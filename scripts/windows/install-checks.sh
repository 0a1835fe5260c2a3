# shellcheck shell=bash
# The Windows installer made by scripts/package.sh, used as a user uses it, under wine; sourced by
# scripts/test-windows.sh after the editor checks. Uses the check's variables and functions
# (root, winbuild, WINEPREFIX, check, run_validator, wait_until_drawn, screens).

install_dir="$WINEPREFIX/drive_c/Program Files/Vexotune"
installed_bundle="$WINEPREFIX/drive_c/Program Files/Common Files/VST3/Vexotune.vst3"
start_menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexotune.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexotune'
installed_files=(
    "$install_dir/Vexotune.exe" "$install_dir/vexotune-render.exe" "$install_dir/Uninstall.exe"
    "$install_dir/LICENSE.txt" "$install_dir/THIRD-PARTY-NOTICES.txt" "$install_dir/vexotune.ico"
    "$installed_bundle/Contents/x86_64-win/Vexotune.vst3" "$installed_bundle/Contents/Resources/moduleinfo.json"
    "$start_menu_entry")

# Every file and registry value of the prefix, less what wine itself changes as it runs.
prefix_files() {
    (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -path './windows' -prune -o -print | sort)
}
run_quietly() { # a Windows program and its arguments: run, then wait until every wine process ended
    wine "$@" >>"$winbuild/install-checks.log" 2>&1
    timeout 120 wineserver -w
}
uninstall_entries() { # how many Add/Remove Programs entries name Vexotune
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        grep -cE '^\s+DisplayName\s+REG_SZ\s+Vexotune$' || true
}

# The packages, made from the builds the check has just used.
bash "$root/scripts/package.sh" >"$winbuild/package.log" 2>&1 || echo "windows: scripts/package.sh failed (log: $winbuild/package.log)" >&2
setup_exe="$(ls "$root"/dist/Vexotune-*-windows-x64-setup.exe 2>/dev/null | head -n 1)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$winbuild/CMakeCache.txt")"

installs_silently() {
    [ -f "$setup_exe" ] || { echo "windows: no installer in dist/ (scripts/package.sh)" >&2; return 1; }
    wineserver -k 2>/dev/null || true
    prefix_files >"$winbuild/prefix-before.txt"
    run_quietly "$setup_exe" /S
    local file missing=0
    for file in "${installed_files[@]}"; do
        [ -s "$file" ] || { echo "windows: the installer left no ${file#"$WINEPREFIX"/}" >&2; missing=1; }
    done
    [ "$missing" -eq 0 ] || return 1
    local entry
    entry="$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')"
    echo "windows: Add/Remove Programs entry:"$'\n'"$entry" | grep -E 'DisplayName|DisplayVersion|Publisher|DisplayIcon|EstimatedSize|UninstallString'
    grep -qE "DisplayVersion\s+REG_SZ\s+$version$" <<<"$entry" && grep -qE 'Publisher\s+REG_SZ\s+Kestrowe$' <<<"$entry" &&
        grep -qE 'DisplayIcon\s+REG_SZ\s+.+vexotune\.ico$' <<<"$entry" && grep -qE 'EstimatedSize\s+REG_DWORD\s+0x[1-9a-f]' <<<"$entry" &&
        grep -qE 'UninstallString\s+REG_SZ\s+"C:\\Program Files\\Vexotune\\Uninstall\.exe"$' <<<"$entry"
}
check "the installer runs silently and puts every file and its uninstall entry in place" installs_silently

check "VST3 validator under wine on the installed bundle" run_validator "" "$installed_bundle"

installed_standalone_drawn() {
    VEXOTUNE_SOFTWARE_RENDERER=1 wine "$install_dir/Vexotune.exe" >"$screens/installed.log" 2>&1 &
    disown
    wait_until_drawn installed-standalone
    local drawn=$?
    wineserver -k 2>/dev/null || true
    return "$drawn"
}
check "the installed Standalone starts and draws its editor" installed_standalone_drawn

installs_again_in_place() {
    prefix_files >"$winbuild/prefix-installed.txt"
    run_quietly "$setup_exe" /S
    prefix_files >"$winbuild/prefix-reinstalled.txt"
    diff "$winbuild/prefix-installed.txt" "$winbuild/prefix-reinstalled.txt" >&2 &&
        [ "$(uninstall_entries)" -eq 1 ]
}
check "installing again leaves one install and one uninstall entry" installs_again_in_place

uninstalls_cleanly() {
    # The user's own files: a preset and the settings file, which must stay.
    local documents user_files=() file
    documents="$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -name Documents -type d | head -n 1)"
    mkdir -p "$documents/Vexotune/Presets"
    echo '<?xml version="1.0" encoding="UTF-8"?><Vexotune/>' >"$documents/Vexotune/Presets/Mine.vexotune"
    user_files+=("$documents/Vexotune/Presets/Mine.vexotune")
    file="$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Vexotune/Vexotune.settings' | head -n 1)"
    [ -n "$file" ] && user_files+=("$file")
    prefix_files >"$winbuild/prefix-user.txt"

    run_quietly "$install_dir/Uninstall.exe" /S
    prefix_files >"$winbuild/prefix-after.txt"
    local left
    # What is there now and was not before installing, less the user's own files.
    left="$(comm -13 "$winbuild/prefix-before.txt" "$winbuild/prefix-after.txt" | grep -v '/Vexotune/Presets\|/AppData/Roaming/Vexotune\|/Documents/Vexotune$\|/Documents$' || true)"
    [ -z "$left" ] || { echo "windows: the uninstaller left:"$'\n'"$left" >&2; return 1; }
    for file in "${user_files[@]}"; do
        [ -s "$file" ] || { echo "windows: the uninstaller removed the user's ${file##*/}" >&2; return 1; }
    done
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then
        echo "windows: the uninstall entry is still in the registry" >&2
        return 1
    fi
    [ "$(uninstall_entries)" -eq 0 ]
}
check "the uninstaller removes every installed file and key and keeps the user's files" uninstalls_cleanly

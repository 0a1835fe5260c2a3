#!/usr/bin/env bash
# The Windows x64 portability check: cross-builds the VST3, the Standalone and the renderer for
# Windows with mingw-w64 (scripts/setup-windows.sh sets it up), then under wine
#   1. runs Steinberg's validator, built for Windows, on the bundle: plain and extensive (-e);
#   2. renders the demo phrase through the Windows VST3 with the Windows renderer and compares the
#      result with the Linux renderer's through the Linux VST3, sample by sample;
#   3. checks the editor (scripts/windows/editor-checks.sh) and the installer made by
#      scripts/package.sh (scripts/windows/install-checks.sh).
# The released Windows files are this cross build (scripts/package.sh); the check catches Windows-only
# code that does not compile, wrong platform conditionals and Windows path handling, and proves the
# installer.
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
start=$SECONDS

source "$root/scripts/lib/windows-build.sh"
windows_cross_build Vexotune_VST3 Vexotune_Standalone vexotune-render || exit 1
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
run_validator() { # option ("" or -e), and the bundle (default: the built one)
    local log="$winbuild/validator$1${2:+-installed}.log" summary
    wine "$validator" $1 "$(winepath -w "${2:-$bundle}")" >"$log" 2>&1 || {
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

# Each renderer through its own VST3.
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
# The plug-in's own settings in two saved host states (written beside them as .xml) are the same.
same_plugin_state() {
    python3 "$root/scripts/windows/state-xml.py" "$1" >"${1%.vststate}.xml" &&
        python3 "$root/scripts/windows/state-xml.py" "$2" >"${2%.vststate}.xml" &&
        diff "${1%.vststate}.xml" "${2%.vststate}.xml" >&2
}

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
    linux_render "$dir/input.wav" "$dir/linux.wav" "${settings[@]}" &&
        windows_render "$dir/input.wav" "$dir/windows.wav" "${settings[@]}" || return 1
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
    same_plugin_state "$dir/$name.vststate" "$dir/$name-moved.vststate"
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

# The editor on Windows code: drawn, compared with the Linux editor, used with the pointer, and
# user presets saved through it.
source "$root/scripts/windows/editor-checks.sh"

# The installer, as a user runs it: silent install, install over it, uninstall.
source "$root/scripts/windows/install-checks.sh"
wineserver -k 2>/dev/null || true

echo "windows: done in $((SECONDS - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

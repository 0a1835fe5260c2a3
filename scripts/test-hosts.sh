#!/usr/bin/env bash
# The real-host check: the built VST3 and LV2 in Debian 12's Ardour 7.3 and jalv 1.6, all in a
# temporary HOME (the user's Ardour settings, ~/.vst3 and ~/.lv2 stay untouched):
#   1. Ardour loads both formats (headless, ardour7-lua on the Dummy backend);
#   2. a recorded 440 Hz sine through Vexotune at +7 st exports at 659.3 Hz;
#   3. clicks through Vexotune line up with the same clicks on a track without it: wet at 0 st,
#      dry, bypassed by the plug-in's own bypass, and deactivated by Ardour;
#   4. a saved session reopens in a fresh Ardour with the same values (and the same sound);
#   5. the host shows the plug-in's real values after load and after a factory preset (Ardour for
#      the VST3, jalv for the LV2);
#   6. in Ardour's GUI (under Xvfb), with the plug-in's editor open, closed and never opened:
#      factory presets and a user preset saved by Ardour load without a freeze, and Ardour holds
#      their values and latency, without marking a factory preset modified.
#   --skip-build   use the bundles already in the build (default: build them first)
#   VEXOTUNE_KEEP_HOSTS=1 keeps the temporary folder (sessions, exports, logs) for a look
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"
helpers="$root/scripts/hosts"
source "$root/scripts/lib/apt.sh"

# The dpkg lock may be held by another install (the test suite's set-up): wait for it.
for attempt in 1 2 3 4 5 6; do
    install_missing_packages ardour jalv lilv-utils jackd2 xvfb xdotool python3 && break
    [ "$attempt" -lt 6 ] || exit 1
    echo "hosts: apt is busy, trying again in 20 s" >&2
    sleep 20
done

if [ "${1:-}" != "--skip-build" ]; then
    bash "$root/scripts/build.sh" --target Vexotune_VST3 Vexotune_LV2
fi
vst3="$build/Vexotune_artefacts/Release/VST3/Vexotune.vst3"
lv2="$build/Vexotune_artefacts/Release/LV2/Vexotune.lv2"
[ -f "$vst3/Contents/x86_64-linux/Vexotune.so" ] && [ -f "$lv2/manifest.ttl" ] || {
    echo "hosts: no built bundles in $build (build them, or leave out --skip-build)" >&2
    exit 1
}

check_prefix=hosts
source "$root/scripts/lib/checks.sh"
source "$root/scripts/lib/display.sh"

work="$(mktemp -d /tmp/vexotune-hosts.XXXXXX)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${VEXOTUNE_KEEP_HOSTS:-}" ]; then
        echo "hosts: kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
start=$SECONDS

# The hosts' whole world: a HOME of our own with the bundles where Linux hosts look for them.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share"
export LV2_PATH="$HOME/.lv2"
config="$XDG_CONFIG_HOME/ardour7"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$config/scripts" "$config/export" "$work/logs" "$work/out"
cp -r "$vst3" "$HOME/.vst3/"
cp -r "$lv2" "$HOME/.lv2/"
# Ardour's VST3 index holds whole seconds and counts an entry no newer than the module as stale.
find "$HOME/.vst3" -exec touch -d '1 minute ago' {} +
cp "$helpers/vexotune-sine.lua" "$helpers/vexotune-click.lua" "$config/scripts/"
cp "$helpers/export-float.preset" "$config/export/vexotune-hosts.preset"
touch "$config/.a7" # no first-run wizard
# The Dummy backend, started without the engine dialog; our VST3 folder only.
cat >"$config/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="plugin-path-vst3" value="$HOME/.vst3"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

session="$work/session"
logs="$work/logs"
out="$work/out"
results="$logs/results.log"
: >"$results"

# Runs a step of ardour-session.lua; its "result" lines collect in one file.
ardour_step() {
    local step="$1"
    timeout 180 ardour7-lua "$helpers/ardour-session.lua" "$step" "$session" >"$logs/$step.log" 2>&1 || {
        echo "hosts: ardour7-lua $step failed (log: $logs/$step.log)" >&2
        tail -n 5 "$logs/$step.log" >&2
        return 1
    }
    grep '^result ' "$logs/$step.log" >>"$results"
}
result() { awk -v k="$1" '$1 == "result" && $2 == k { print $3 }' "$results" | tail -n 1; }
expect() { [ "$(result "$1")" = "$2" ]; }
values() { python3 "$helpers/values.py" "$@" | sed 's/^/hosts:   /'; }

# 1. Loading. Ardour indexes VST3s with its own scanner; ardour7-lua only reads that index.
scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Vexotune.vst3" >"$logs/scan.log" 2>&1 &&
        grep -q 'Found Plugin: Vexotune' "$logs/scan.log"
}
check "Ardour's scanner indexes the VST3" scan
recorded() { ardour_step record && [ -n "$(result recorded)" ] && [ "$(result recorded)" -ge 96000 ]; }
if ! recorded; then
    echo "hosts: recording the test signals failed; nothing else can run" >&2
    exit 1
fi
prepared=0
ardour_step prepare && prepared=1
check "Ardour loads the VST3" expect loaded.sine-vst3 true
check "Ardour loads the LV2" expect loaded.sine-lv2 true
[ "$prepared" -eq 1 ] || { echo "$passed passed, $((failed + 1)) failed"; exit 1; }
latency="$(result latency.vst3)"
echo "hosts: reported latency $latency samples (VST3), $(result latency.lv2) (LV2)"
check "both formats report the same latency" test "$latency" -gt 0 -a "$latency" = "$(result latency.lv2)"

# 5a. What Ardour holds for the VST3 right after load: the plug-in's defaults, normalised
# (wheel 0 st, automation on, SEQ, 8 steps, mix 100 %, grain 60 ms, output 0 dB).
check "Ardour shows the VST3's values after load" values results "$results" initial \
    vst3.wheel=0.5 vst3.auto=1 vst3.mode=0 vst3.steps=0.225806 vst3.mix=1 vst3.grain=0.5 vst3.output=0.666667
echo "hosts: Ardour 7.3 shows for the LV2 after load: mix $(result initial.lv2.mix), steps $(result initial.lv2.steps)" \
    "(it shows LV2 parameters only as it last set them itself; jalv checks the LV2 below)"

# 2. and 3. Renders: a snapshot each, exported by Ardour in a process of its own. Ardour 7.3
# aborts now and then on a corrupted heap, in its own code and with or without Vexotune in the
# session (see the README): mostly while closing the session after the export, which leaves the file
# whole; before it, the export runs again. Both are counted.
ardour_crashes=0
render() { # snapshot
    local attempt rc
    for attempt in 1 2 3; do
        rc=0
        timeout 120 ardour7-lua "$helpers/ardour-session.lua" render "$session" "$1" "$out" \
            >"$logs/render-$1.log" 2>&1 || rc=$?
        [ "$rc" -eq 0 ] || ardour_crashes=$((ardour_crashes + 1))
        if grep -qx "result rendered.$1 true" "$logs/render-$1.log"; then
            [ "$rc" -eq 0 ] || echo "hosts:   Ardour exited with $rc after exporting $1 (the file was written)"
            return 0
        fi
        [ "$rc" -eq 134 ] || [ "$rc" -eq 139 ] || break
        echo "hosts:   Ardour crashed exporting $1 (exit $rc), trying again"
    done
    echo "hosts: exporting $1 failed (log: $logs/render-$1.log)" >&2
    return 1
}
pitch_is_fifth() { # wav, channel: 440 Hz up 7 semitones is 659.26 Hz
    local measured
    measured="$(python3 "$helpers/measure.py" pitch "$1" "$2")" || return 1
    echo "hosts:   $(basename "$1") channel $2: ${measured% *} Hz (period spread ${measured#* })"
    python3 -c 'import sys; f, s = map(float, sys.argv[1].split()); sys.exit(not (abs(f - 659.26) < 1.0 and s < 0.01))' "$measured"
}
aligned() { # wav: the processed clicks (left) against the reference (right)
    local measured
    measured="$(python3 "$helpers/measure.py" lag "$1" 1 0)" || return 1
    echo "hosts:   $(basename "$1" .wav): offset ${measured%% *} samples over $(echo "$measured" | cut -d' ' -f2) clicks"
    [ "${measured%% *}" -ge -2 ] && [ "${measured%% *}" -le 2 ]
}
for format in vst3 lv2; do
    check "+7 st renders at 659.3 Hz ($format)" eval "render pitch-$format && pitch_is_fifth '$out/pitch-$format.wav' 0"
done
for format in vst3 lv2; do
    for state in wet dry bypass deactivated; do
        check "clicks stay in time ($format, $state)" eval "render align-$format-$state && aligned '$out/align-$format-$state.wav'"
    done
done

# 4. The saved session in fresh processes: Ardour's values, and the sound of both formats.
check "Ardour's bypass is the plug-in's own (VST3 and LV2)" eval 'expect bypassed.vst3 true && expect bypassed.lv2 true'
reopened=0
ardour_step reopen && reopened=1
saved=()
for id in wheel auto mode steps mix grain output; do saved+=("vst3.$id=$(result "saved.vst3.$id")"); done
check "the VST3's values come back after reopening" eval '[ "$reopened" -eq 1 ] && values results "$results" reopened "${saved[@]}"'
check "the reopened session still renders the fifth (VST3)" eval "render hosts && pitch_is_fifth '$out/hosts.wav' 0"
check "the reopened session still renders the fifth (LV2)" pitch_is_fifth "$out/hosts.wav" 1

# 5b. and 6a. "Robot Stairs" chosen by the host, headless: low -5 st, high +12 st, 8 steps,
# 1/16, glide 0, grain 38 ms, mix 100 %, as Ardour holds them for the VST3 (normalised).
robot=(vst3.lowLimit=0.395833 vst3.highLimit=0.75 vst3.steps=0.225806 vst3.division=0.25
    vst3.glide=0 vst3.grain=0.359793 vst3.mix=1)
check "a host preset load returns (ardour7-lua, VST3 and LV2)" eval 'expect preset-loaded.vst3 true && expect preset-loaded.lv2 true'
check "Ardour shows the VST3's values after a factory preset" values results "$results" preset "${robot[@]}"

# A virtual display for the GUI hosts.
start_display "$logs/xvfb.log" || { echo "hosts: Xvfb did not start" >&2; exit 1; }
pids+=("$display_pid")

# 5c. The LV2 in jalv (its generic GUI, so that it reads the plug-in's messages), on a JACK
# server of our own: the values the plug-in tells the host, after instantiation and after jalv
# restores the preset "Robot Stairs".
export JACK_DEFAULT_SERVER="vexotune-hosts-$$"
setsid jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$logs/jackd.log" 2>&1 &
pids+=($!)
sleep 2
jalv_dump() { # log, jalv options: runs 6 s, then stops it
    timeout 6 jalv.gtk3 -g -d "${@:2}" https://kestrowe.com/plugins/vexotune >"$1" 2>&1 || true
    grep -q 'Plugin => UI' "$1"
}
lv2_described() {
    lv2info https://kestrowe.com/plugins/vexotune >"$logs/lv2info.log" 2>&1 &&
        grep -q 'Has latency: *yes' "$logs/lv2info.log" &&
        [ "$(awk '/Presets:/ { p = 1; next } p && /^\t         [^ ]/ { n++; next } { p = 0 } END { print n + 0 }' \
            "$logs/lv2info.log")" -eq 26 ]
}
check "lilv lists the LV2 with its latency port and 26 presets" lv2_described
check "jalv shows the LV2's values after instantiation" eval \
    'jalv_dump "$logs/jalv-load.log" && values jalv "$logs/jalv-load.log" wheel=0 lowLimit=-12 highLimit=12 auto=1 mode=0 steps=8 mix=100 grain=60 output=0'
check "jalv shows the LV2's values after the preset \"Robot Stairs\"" eval \
    'jalv_dump "$logs/jalv-preset.log" -p https://kestrowe.com/plugins/vexotune:preset2 &&
     values jalv "$logs/jalv-preset.log" lowLimit=-5 highLimit=12 steps=8 division=4 glide=0 grain=38 mix=100'

# 6b. Ardour's GUI under Xvfb, on copies of the session: a hook of ours (gui-preset-hook.lua, run
# by Ardour on its GUI thread every 100 ms) loads presets the way Ardour's preset menus do, and
# saves a user preset with Ardour's own "Save". Each load must return (a frozen GUI thread writes no
# more markers, and the check's time-outs catch it), and one second later Ardour must hold the
# preset's values and latency, with a factory preset not marked modified in the saved session.
robot_held=("Low Limit=0.395833" "High Limit=0.75" Steps=0.225806 "Step Length=0.25" Glide=0 Grain=0.359793
    Mix=1 latency=1298)
doom_held=("Low Limit=0" "High Limit=0.5" Steps=0.096774 Mix=1 latency=3026)
gui_session() { # name, steps (a Lua table), [--open-editor]: starts Ardour's GUI on a copy
    gui="$work/gui-$1"
    markers="$work/markers-$1"
    mkdir -p "$markers"
    cp -r "$session" "$gui"
    python3 "$helpers/gui-setup.py" "$gui/hosts.ardour" "sine vst3" "$config" "$markers" "$2" ${3:-}
    setsid timeout 120 ardour -a -n "$gui/hosts.ardour" >"$logs/ardour-gui-$1.log" 2>&1 &
    gui_pid=$!
    pids+=("$gui_pid")
}
gui_stop() {
    kill -- "-$gui_pid" 2>/dev/null || true
    wait "$gui_pid" 2>/dev/null || true
}
loads() { # tag: the load returned true
    wait_for 15 test -s "$markers/$1.loaded" && [ "$(cat "$markers/$1.loaded")" = true ]
}
holds() { # tag, name=value ...: what Ardour held one second after the load
    wait_for 5 test -e "$markers/$1.values" && values names "$markers/$1.values" "${@:2}"
}
unmodified() { # tag: the session saved then does not mark the preset modified
    local flag
    flag="$(python3 "$helpers/session-preset.py" "$gui/check-$1.ardour" "sine vst3")" || return 1
    echo "hosts:   parameter-changed-since-last-preset=\"$flag\""
    [ "$flag" = 0 ]
}
factory_check() { # tag, where, held values...
    check "a factory preset loaded by Ardour, editor $2, returns" loads "$1"
    check "Ardour holds its values and latency within 1 s (editor $2)" holds "$1" "${@:3}"
    check "Ardour's session does not mark it modified (editor $2)" unmodified "$1"
}

# With the editor open, then closed (Ardour keeps the run loop it gave the editor).
editor_open() { xdotool search --onlyvisible --name 'sine vst3: Vexotune' >/dev/null 2>&1; }
gui_session open '{ {"wait","editor-open"},
    {"load","Robot Stairs","factory-open"}, {"record","factory-open"}, {"save","Mine"},
    {"load","Doom Drop","doom"}, {"record","doom"},
    {"load","Mine","user-open"}, {"record","user-open"},
    {"mark","close-editor"}, {"wait","editor-closed"},
    {"load","Doom Drop","factory-closed"}, {"record","factory-closed"} }' --open-editor
check "Ardour's GUI opens the session with the VST3's editor" wait_for 60 editor_open
touch "$markers/editor-open"
factory_check factory-open open "${robot_held[@]}"
check "Ardour saves a user preset of the VST3" wait_for 10 test -s "$HOME/.vst3/presets/Kestrowe/Vexotune/Mine.vstpreset"
check "a user preset saved by Ardour loads, editor open, without a freeze" loads user-open
check "Ardour holds the user preset's values (editor open)" holds user-open "${robot_held[@]}"
check "Ardour's session does not mark the user preset modified (editor open)" unmodified user-open
if wait_for 10 test -e "$markers/close-editor"; then
    window="$(xdotool search --onlyvisible --name 'sine vst3: Vexotune' | head -n 1)"
    python3 "$helpers/close-window.py" "$window"
fi
check "the VST3's editor closes" wait_for 10 eval '! editor_open'
touch "$markers/editor-closed"
factory_check factory-closed closed "${doom_held[@]}"
gui_stop

# With the editor never opened: Ardour 7.3 then gives the plug-in no run loop.
gui_session never '{ {"record","start"},
    {"load","Doom Drop","factory-never"}, {"record","factory-never"},
    {"load","Mine","user-never"}, {"record","user-never"} }'
factory_check factory-never "never opened" "${doom_held[@]}"
check "a user preset saved by Ardour loads, editor never opened, without a freeze" loads user-never
check "Ardour holds the user preset's values (editor never opened)" holds user-never "${robot_held[@]}"
gui_stop

echo "hosts: Ardour crashed in $ardour_crashes of its export runs"
echo "hosts: done in $((SECONDS - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

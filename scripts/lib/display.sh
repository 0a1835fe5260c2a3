# A virtual X display of the slower checks' own: `start_display LOG [SCREEN]` starts Xvfb on a
# free display number (Xvfb writes it to fd 3), waits for it, exports DISPLAY and leaves the
# server's process in `display_pid`. `wait_for SECONDS COMMAND...` retries a command once a second.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 1
    done
}

start_display() {
    local log="$1" screen="${2:-1280x1024x24}" number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
    display_pid=$!
    if ! wait_for 20 test -s "$number_file"; then
        rm -f "$number_file"
        return 1
    fi
    export DISPLAY=":$(cat "$number_file")"
    rm -f "$number_file"
}

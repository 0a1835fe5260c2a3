# A named check and its tally for the slower check commands: `check NAME COMMAND...` runs the
# command and prints "$check_prefix: PASS NAME" or "FAIL"; `passed` and `failed` count them.
passed=0
failed=0
check() { # name, then the command
    local name="$1"
    shift
    if "$@"; then
        echo "$check_prefix: PASS $name"
        passed=$((passed + 1))
    else
        echo "$check_prefix: FAIL $name"
        failed=$((failed + 1))
    fi
}

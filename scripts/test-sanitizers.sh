#!/usr/bin/env bash
# Builds the tests with sanitizers, each in a build folder of its own, and runs them:
#   asan   the unit and host-level tests (the VST3 too) under AddressSanitizer and
#          UndefinedBehaviorSanitizer, leaks included
#   tsan   the stress test that runs every thread at once, under ThreadSanitizer
# Any report fails the run. Slow (each variant builds JUCE again): not part of scripts/test.sh.
# Usage: bash scripts/test-sanitizers.sh [asan] [tsan]   (both when none is named)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

variants=("$@")
if [ ${#variants[@]} -eq 0 ]; then
    variants=(asan tsan)
fi

# Configures `dir` with `flags` on every compile and link step; again whenever the flags differ
# from the ones the folder was built with, so an updated script never runs stale instrumentation.
configure() {
    local dir="$1" flags="$2"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/vexotune-sanitizer-flags" 2>/dev/null)" != "$flags" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXOTUNE_BUILD_BENCH=OFF \
            -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
            -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
        printf '%s' "$flags" > "$dir/vexotune-sanitizer-flags"
    fi
}

run_under_x() {
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

for variant in "${variants[@]}"; do
    case "$variant" in
        asan)
            dir="$root/build-asan"
            # One check is left out: JUCE's FLAC reader shifts negative samples left (defined since
            # C++20 and by every compiler, undefined in C++17), which stops every FLAC render.
            configure "$dir" "-fsanitize=address,undefined -fno-sanitize=shift-base -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
            cmake --build "$dir" --target vexotune_unit_tests vexotune_host_tests
            export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
            export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
            export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
            run_under_x "$dir/tests/vexotune_unit_tests"
            run_under_x "$dir/tests/vexotune_host_tests"
            ;;
        tsan)
            dir="$root/build-tsan"
            configure "$dir" "-fsanitize=thread -fno-omit-frame-pointer"
            cmake --build "$dir" --target vexotune_stress_tests
            export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp"
            run_under_x "$dir/tests/vexotune_stress_tests"
            ;;
        *)
            echo "test-sanitizers: unknown variant '$variant' (asan or tsan)" >&2
            exit 2
            ;;
    esac
    echo "test-sanitizers: $variant passed"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each over its seed corpus for N inputs (default 1000000).
# Fails on the first crash, sanitizer report, leak or input that takes over 10 s.
#   bash scripts/fuzz.sh [iterations] [target ...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${1:-1000000}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    targets=(state_chunk user_preset preset_name render_options audio_file)
fi

bash "$root/scripts/setup.sh"
# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages clang libclang-rt-14-dev llvm # llvm: the symbolizer for readable reports

# juceaide, run while building, would stop on its own leaks at exit.
export ASAN_OPTIONS="detect_leaks=0"
# Every report stops the run, but one: JUCE's FLAC reader shifts negative samples left (defined
# since C++20 and by every compiler, undefined in C++17), which stops every FLAC file, valid or not.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=shift-base -fno-sanitize-recover=all"
sanitizers+=" -fno-omit-frame-pointer"
# Configured again whenever the flags differ from the ones the folder was built with, so an
# updated script never fuzzes with stale instrumentation.
stamp="$build/vexotune-fuzz-flags"
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$sanitizers" ]; then
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DVEXOTUNE_BUILD_FUZZERS=ON -DVEXOTUNE_BUILD_TESTS=OFF -DVEXOTUNE_BUILD_BENCH=OFF >/dev/null
    printf '%s' "$sanitizers" > "$stamp"
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# The preset targets write a file for every input and JUCE syncs each file it writes: on a disk
# that a build is also writing to, that wait cut preset_name to a third of its speed. A RAM
# folder makes the sync free.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS="print_stacktrace=1"
corpus="$root/tests/fuzz/corpus"
for target in "${targets[@]}"; do
    # New inputs go to a scratch folder, so the committed corpus stays as it is.
    scratch="$build/fuzz-corpus/$target"
    mkdir -p "$scratch" "$build/fuzz-artifacts"
    echo "fuzz: $target, $runs inputs" >&2
    (cd "$build/fuzz-artifacts" && "$build/bin/fuzz_$target" -runs="$runs" -timeout=10 -max_len=16384 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "$scratch" "$corpus/$target")
done
echo "fuzz: no findings in ${targets[*]}" >&2

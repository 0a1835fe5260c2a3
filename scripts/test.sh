#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual X server, for the editor).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"

# The suite runs Steinberg's VST3 validator on the built bundle.
validator="$(bash "$root/scripts/setup-validator.sh")"
bash "$root/scripts/build.sh"
# Its path reaches the build folder even when that was configured before.
if ! grep -qxF "VEXOTUNE_VST3_VALIDATOR:FILEPATH=$validator" "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -DVEXOTUNE_VST3_VALIDATOR="$validator" >/dev/null
fi
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"

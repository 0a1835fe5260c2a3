#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual X server, for the editor).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup-bench.sh"   # the suite runs a short benchmark smoke test
bash "$root/scripts/build.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"

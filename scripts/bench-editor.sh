#!/usr/bin/env bash
# Builds and runs the editor CPU benchmark in a virtual X server; writes bench/results/editor.md
# and editor.json. Pass --seconds N for shorter scenes (default 20 s each).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup-bench.sh"   # the bench folder needs its packages to configure
bash "$root/scripts/build.sh" --target vexotune-editor-bench

mkdir -p "$root/bench/results"
cd "$root"
xvfb-run -a -s "-screen 0 2560x1440x24" "$build/bin/vexotune-editor-bench" --out bench/results "$@"
echo "results: $root/bench/results/editor.md"

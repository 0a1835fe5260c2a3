#!/usr/bin/env bash
# Builds and runs the benchmark and the quality sheet; writes bench/results/ (Markdown, JSON, PNG).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup-bench.sh"
bash "$root/scripts/build.sh" --target vexotune-bench vexotune-quality

mkdir -p "$root/bench/results"
cd "$root"
"$build/bin/vexotune-bench" --out bench/results "$@"
"$build/bin/vexotune-quality" --out bench/results
echo "results: $root/bench/results"

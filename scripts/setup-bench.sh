#!/usr/bin/env bash
# The benchmark's anchors (Rubber Band, SoundTouch) and Google Benchmark, from Debian's packages.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages librubberband-dev libsoundtouch-dev libbenchmark-dev pkg-config

#!/usr/bin/env bash
# The benchmark's anchors (Rubber Band, SoundTouch) and Google Benchmark, from Debian's packages.
set -euo pipefail

packages=(librubberband-dev libsoundtouch-dev libbenchmark-dev pkg-config)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup-bench: installing ${missing[*]}" >&2
    run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    run apt-get update -qq
    run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

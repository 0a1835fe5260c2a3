#!/usr/bin/env bash
# The main job: builds everything, installs the VST3 into ~/.vst3 (where Linux DAWs look) and
# renders a demo phrase a fifth up through the plug-in.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXOTUNE_BUILD_DIR:-$root/build}"
out="$root/out"

bash "$root/scripts/build.sh"
cmake --build "$build" --target install_vst3 >/dev/null
echo "installed: $HOME/.vst3/Vexotune.vst3"
echo "standalone: $(find "$build/Vexotune_artefacts" -path '*/Standalone/Vexotune' -type f | head -n 1)"

mkdir -p "$out"
"$build/bin/vexotune-demo-signal" "$out/demo-input.wav" 4
"$build/bin/vexotune-render" "$out/demo-input.wav" "$out/demo-vexotune.wav" --set wheel=7
echo "demo input:  $out/demo-input.wav"
echo "demo output: $out/demo-vexotune.wav"

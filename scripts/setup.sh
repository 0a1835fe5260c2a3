#!/usr/bin/env bash
# Installs what the build and the tests need and fetches JUCE 8 into deps/.
# Idempotent: a second run with everything present takes a second or two.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/deps"

JUCE_VERSION="8.0.6+ds-2"
JUCE_DIR="$deps/juce-${JUCE_VERSION%-*}"   # apt-get source unpacks to juce-8.0.6+ds

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev debian-archive-keyring patch
    libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev xvfb xauth fonts-dejavu-core
    xdotool # the Standalone window test drives the pointer like a person
    lilv-utils # lv2ls and lv2info check the built LV2 bundle as LV2 hosts read it
    liblilv-dev # a small LV2 host of our own reads what the plug-in tells its host
    man-db # the package check renders the renderer's man page
)

# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages "${packages[@]}"

# shellcheck source=lib/juce-patches.sh
source "$root/scripts/lib/juce-patches.sh"
stamp="$(juce_patches_stamp)"
if [ "$(cat "$JUCE_DIR/.vexotune-ready" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi

# JUCE 8 is not in Debian 12: take Debian 13's source package. apt-get source checks the signed
# checksums and applies Debian's patches (system zlib, libpng, libjpeg, FLAC, Vorbis).
echo "setup: fetching JUCE source package juce=$JUCE_VERSION" >&2
# shellcheck source=lib/debian-source.sh
source "$root/scripts/lib/debian-source.sh"
debian_source_prepare "$deps" || exit 1
rm -rf "$JUCE_DIR"
if ! (cd "$deps" && apt-get "${debian_source_apt_opts[@]}" source -qq "juce=$JUCE_VERSION" >/dev/null); then
    echo "setup: could not get the JUCE source package juce=$JUCE_VERSION from Debian 13 (trixie)." >&2
    echo "setup: the build needs exactly that version; check the network and the apt sources." >&2
    exit 1
fi
if [ ! -f "$JUCE_DIR/CMakeLists.txt" ]; then
    echo "setup: juce=$JUCE_VERSION unpacked but $JUCE_DIR/CMakeLists.txt is missing" >&2
    exit 1
fi
# Our patches to its plug-in wrappers (see scripts/juce/): unpacked afresh whenever they change.
juce_apply_patches "$JUCE_DIR" || exit 1
echo "$stamp" > "$JUCE_DIR/.vexotune-ready"
echo "setup: JUCE ready in $JUCE_DIR" >&2

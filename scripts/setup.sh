#!/usr/bin/env bash
# Installs what the build and the tests need and fetches JUCE 8 into deps/.
# Idempotent: a second run with everything present takes a second or two.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/deps"

JUCE_VERSION="8.0.6+ds-2"
JUCE_DIR="$deps/juce-${JUCE_VERSION%-*}"   # apt-get source unpacks to juce-8.0.6+ds

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev debian-archive-keyring
    libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libxcomposite-dev libfreetype-dev libfontconfig1-dev libgl-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev xvfb xauth fonts-dejavu-core
)

# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages "${packages[@]}"

if [ -f "$JUCE_DIR/.vexotune-ready" ]; then
    exit 0
fi

# JUCE 8 is not in Debian 12. Take Debian 13's source package with a private apt state and
# sources list, so the machine's own apt configuration is never touched. apt-get source checks
# the signed checksums and applies Debian's patches (system zlib, libpng, libjpeg, FLAC, Vorbis).
echo "setup: fetching JUCE source package juce=$JUCE_VERSION" >&2
apt_dir="$deps/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"

uri=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri="$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' /etc/apt/sources.list.d/debian.sources)"
fi
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)"
fi
if [ -z "$uri" ]; then
    echo "setup: could not find a Debian archive URI in the machine's apt configuration" >&2
    exit 1
fi

echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" > "$apt_dir/sources.list"
apt_opts=(
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)
apt-get "${apt_opts[@]}" update -qq
rm -rf "$JUCE_DIR"
if ! (cd "$deps" && apt-get "${apt_opts[@]}" source -qq "juce=$JUCE_VERSION" >/dev/null); then
    echo "setup: could not get the JUCE source package juce=$JUCE_VERSION from Debian 13 (trixie)." >&2
    echo "setup: the build needs exactly that version; check the network and the apt sources." >&2
    exit 1
fi
if [ ! -f "$JUCE_DIR/CMakeLists.txt" ]; then
    echo "setup: juce=$JUCE_VERSION unpacked but $JUCE_DIR/CMakeLists.txt is missing" >&2
    exit 1
fi
touch "$JUCE_DIR/.vexotune-ready"
echo "setup: JUCE ready in $JUCE_DIR" >&2

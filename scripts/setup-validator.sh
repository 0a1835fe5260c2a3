#!/usr/bin/env bash
# Builds Steinberg's VST3 validator, which the test suite runs on the built bundle, from Debian 13's
# vst3sdk source package into deps/. Prints the validator's path on stdout (messages go to stderr).
# Idempotent: a second run with the validator built takes a second.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/deps"

VST3SDK_VERSION="3.7.10.14+~4.13.3-4"
upstream="${VST3SDK_VERSION%-*}"
sdk_dir="$deps/vst3sdk-$upstream"
downloads="$deps/vst3sdk-$upstream-tarballs"
build_dir="$deps/vst3sdk-build"           # tests/CMakeLists.txt looks here by default
validator="$build_dir/bin/Release/validator"
ready="$build_dir/.vexotune-ready"

fail() {
    echo "setup: $*" >&2
    echo "setup: could not get the VST3 validator from vst3sdk=$VST3SDK_VERSION (a test dependency)." >&2
    echo "setup: the test suite runs it on the built bundle; check the network and the apt sources." >&2
    exit 1
}

if [ "$(cat "$ready" 2>/dev/null)" = "$VST3SDK_VERSION" ] && [ -x "$validator" ]; then
    echo "$validator"
    exit 0
fi

# shellcheck source=lib/apt.sh
source "$root/scripts/lib/apt.sh"
install_missing_packages build-essential cmake ninja-build debian-archive-keyring ||
    fail "could not install the packages needed to build it"

echo "setup: fetching the VST3 SDK source package vst3sdk=$VST3SDK_VERSION" >&2
# shellcheck source=lib/debian-source.sh
source "$root/scripts/lib/debian-source.sh"
debian_source_prepare "$deps" || fail "could not read Debian 13's source index"

# The upstream tarballs are all that is needed (Debian's own .dsc and patches may be missing from
# the archive mirror; the patches only concern Debian's packaging). Their SHA256 sums come from
# the signed source index, the same sums the signed .dsc lists; each download is checked against
# them, and so is each tarball already present.
uris="$(cd "$deps" && apt-get "${debian_source_apt_opts[@]}" source --print-uris -qq "vst3sdk=$VST3SDK_VERSION")" ||
    fail "vst3sdk=$VST3SDK_VERSION is not in Debian 13's source index"

components=(":" "base:base" "cmake:cmake" "pluginterfaces:pluginterfaces" "public-sdk:public.sdk" "vstgui4:vstgui4")
mkdir -p "$downloads"
for component in "${components[@]}"; do
    part="${component%%:*}"
    name="vst3sdk_$upstream.orig${part:+-$part}.tar.gz"
    debian_fetch_listed_file "$(awk -v name="$name" '$2 == name' <<<"$uris")" "$downloads" || fail "could not fetch $name"
done

# The layout the SDK's CMake expects: the top-level tarball, each part in its own folder. Of the
# hosting samples only the validator is kept: the others need GUI toolkits.
rm -rf "$sdk_dir" "$build_dir"
mkdir -p "$sdk_dir"
for component in "${components[@]}"; do
    part="${component%%:*}"
    folder="$sdk_dir/${component#*:}"
    mkdir -p "$folder"
    tar -xzf "$downloads/vst3sdk_$upstream.orig${part:+-$part}.tar.gz" -C "$folder" --strip-components=1 ||
        fail "could not unpack the $part tarball"
done
find "$sdk_dir/public.sdk/samples/vst-hosting" -mindepth 1 -maxdepth 1 -type d ! -name validator -exec rm -rf {} +

# Only the validator: no VSTGUI, no example plug-ins or hosts, no utilities, no self-test run.
echo "setup: building the VST3 validator in $build_dir" >&2
cmake -S "$sdk_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
    -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
    -DSMTG_ADD_VST3_UTILITIES=OFF \
    -DSMTG_RUN_VST_VALIDATOR=OFF \
    -DSMTG_CREATE_PLUGIN_LINK=OFF >"$build_dir.log" 2>&1 ||
    fail "configuring the VST3 SDK failed (log: $build_dir.log)"
cmake --build "$build_dir" --target validator >>"$build_dir.log" 2>&1 ||
    fail "building the validator failed (log: $build_dir.log)"
[ -x "$validator" ] || fail "the build left no validator at $validator"

echo "$VST3SDK_VERSION" > "$ready"
echo "setup: VST3 validator ready: $validator" >&2
echo "$validator"

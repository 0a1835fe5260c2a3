#!/usr/bin/env bash
# The whole test suite against the newest JUCE 8 a Windows user following the README would build
# with: Debian's juce 8.0.12+ds source package (Debian's patches and ours applied, as for 8.0.6),
# fetched into deps/juce-8.0.12+ds, built in its own folder (default build-juce-8.0.12/). Slow when cold
# (a full build and the suite); not part of .ci/run. When Debian's archive no longer offers the
# package, it says so and exits without failing.
#   VEXOTUNE_NEWEST_JUCE_BUILD_DIR  the build folder
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/deps"
upstream="8.0.12"
suite=forky # the Debian suite that carried it
juce_dir="$deps/juce-$upstream+ds"
build="${VEXOTUNE_NEWEST_JUCE_BUILD_DIR:-$root/build-juce-$upstream}"

bash "$root/scripts/setup.sh" # the packages the build and the suite need, and JUCE 8.0.6

# shellcheck source=lib/juce-patches.sh
source "$root/scripts/lib/juce-patches.sh"
if [ "$(cat "$juce_dir/.vexotune-ready" 2>/dev/null)" != "$(juce_patches_stamp)" ]; then
    # shellcheck source=lib/debian-source.sh
    source "$root/scripts/lib/debian-source.sh"
    debian_source_prepare "$deps" "$suite" || {
        echo "juce-newest: could not read Debian's $suite source index" >&2
        exit 1
    }
    version="$(apt-cache "${debian_source_apt_opts[@]}" showsrc juce 2>/dev/null |
        awk -v wanted="$upstream+ds-" '/^Version:/ && index($2, wanted) == 1 { print $2 }' | sort -V | tail -n 1)"
    if [ -z "$version" ]; then
        echo "juce-newest: Debian's $suite no longer lists juce $upstream; nothing to check"
        exit 0
    fi
    rm -rf "$juce_dir"
    if ! (cd "$deps" && apt-get "${debian_source_apt_opts[@]}" source -qq "juce=$version" >"$deps/juce-$upstream.log" 2>&1); then
        echo "juce-newest: Debian's $suite lists juce=$version, but its files could not be fetched; nothing to check"
        # apt's reasons, with the file names but without the archive's address
        grep -E '^E:' "$deps/juce-$upstream.log" | head -n 3 | sed -E 's#[a-z]+://[^ ]*/##; s/ \[IP: [^]]*\]//; s/^/juce-newest:   /'
        exit 0
    fi
    [ -f "$juce_dir/CMakeLists.txt" ] || { echo "juce-newest: juce=$version unpacked without a CMakeLists.txt" >&2; exit 1; }
    # Our patches, as for 8.0.6: a patch that no longer applies has to be brought up to date.
    juce_apply_patches "$juce_dir" || exit 1
    juce_patches_stamp > "$juce_dir/.vexotune-ready"
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DVEXOTUNE_JUCE_DIR=$juce_dir" >/dev/null
fi
VEXOTUNE_BUILD_DIR="$build" bash "$root/scripts/test.sh" "$@"

# shellcheck shell=bash
# Our patches to JUCE (scripts/juce/*.patch), applied to a freshly unpacked JUCE tree.

juce_patches_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../juce" && pwd)"

# What a patched tree's .vexotune-ready holds: one sum over every patch, so that a changed patch
# is noticed and the tree unpacked and patched again.
juce_patches_stamp() {
    cat "$juce_patches_dir"/*.patch | sha256sum | cut -d' ' -f1
}

# Applies every patch to the JUCE tree $1; says which failed on stderr and returns non-zero.
juce_apply_patches() {
    local tree="$1" patch_file
    for patch_file in "$juce_patches_dir"/*.patch; do
        if ! patch -d "$tree" -p1 --quiet --forward --no-backup-if-mismatch < "$patch_file"; then
            echo "setup: $(basename "$patch_file") does not apply to $tree" >&2
            return 1
        fi
    done
}

#!/usr/bin/env bash
# The Linux packages as a user gets them: scripts/package.sh --linux-only into a scratch folder,
# the checksums verified, then the tarball unpacked and installed for one user into a fresh HOME
# by running INSTALL.txt's own commands, and what it installed used: Steinberg's validator on the
# VST3, lv2info on the LV2, the renderer finding the installed VST3, the man page. (The .deb is
# checked by InstallAndDebianPackage.)
#   check-linux-packages.sh WORK_DIR VERSION VALIDATOR LV2_URI
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$1" version="$2" validator="$3" uri="$4"
fail() { echo "linux packages: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
VEXOTUNE_DIST_DIR="$work/dist" bash "$root/scripts/package.sh" --linux-only >"$work/package.log" 2>&1 ||
    { cat "$work/package.log" >&2; fail "scripts/package.sh failed"; }

cd "$work/dist"
[ "$(ls | sort | tr '\n' ' ')" = "SHA256SUMS Vexotune-$version-linux-x86_64.tar.gz vexotune_${version}_amd64.deb " ] ||
    fail "dist/ holds: $(ls | tr '\n' ' ')"
sha256sum --quiet -c SHA256SUMS || fail "the checksums do not match"

# Unpacked, then INSTALL.txt's commands for one user, as written, from the unpacked folder.
tar -xzf "Vexotune-$version-linux-x86_64.tar.gz" -C "$work"
folder="$work/Vexotune-$version-linux-x86_64"
for file in Vexotune.vst3/Contents/x86_64-linux/Vexotune.so Vexotune.lv2/manifest.ttl Vexotune vexotune-render \
    vexotune-render.1 LICENSE THIRD-PARTY-NOTICES.txt INSTALL.txt; do
    [ -e "$folder/$file" ] || fail "the tarball has no $file"
done
grep -q "^Vexotune $version for Linux" "$folder/INSTALL.txt" || fail "INSTALL.txt does not name version $version"
awk '/^For one user/ { on = 1; next } /^For all users/ { on = 0 } on && /^  [a-z]/' "$folder/INSTALL.txt" >"$work/one-user.sh"
[ "$(wc -l <"$work/one-user.sh")" -ge 4 ] || fail "INSTALL.txt gives no commands for one user"
export HOME="$work/home"
mkdir -p "$HOME"
(cd "$folder" && bash -e "$work/one-user.sh") || fail "INSTALL.txt's commands failed"

"$validator" "$HOME/.vst3/Vexotune.vst3" >"$work/validator.log" 2>&1 || { tail -n 20 "$work/validator.log" >&2; fail "the validator failed on ~/.vst3/Vexotune.vst3"; }
grep -aqE 'Result: [1-9][0-9]* tests passed, 0 tests failed' "$work/validator.log" || fail "the validator's summary is missing"
LV2_PATH="$HOME/.lv2" lv2info "$uri" >"$work/lv2info.txt" 2>&1 || fail "lv2info does not find $uri in ~/.lv2"
grep -q "Bundle: *file://$HOME/.lv2/Vexotune.lv2/" "$work/lv2info.txt" || fail "lv2info found another bundle: $(grep Bundle "$work/lv2info.txt")"

renderer="$HOME/.local/bin/vexotune-render"
[ "$("$renderer" --version)" = "vexotune-render $version" ] || fail "the installed renderer says $("$renderer" --version)"
(cd "$work" && "$renderer" --list-presets) >"$work/presets.txt" 2>&1 || { cat "$work/presets.txt" >&2; fail "the installed renderer does not load the installed VST3"; }
grep -q "Arp Climber" "$work/presets.txt" || fail "the installed renderer lists no factory presets"
MANWIDTH=100 man -l "$HOME/.local/share/man/man1/vexotune-render.1" 2>/dev/null | grep -q "vexotune-render - process audio files" ||
    fail "the installed man page does not render"
echo "linux packages: $(ls "$work/dist" | tr '\n' ' '); installed for one user in $HOME and used"

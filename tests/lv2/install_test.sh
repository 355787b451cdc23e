#!/bin/sh
# Installs the LV2 component of a build into a fresh prefix and checks that a host's plugin search
# (lv2ls over LV2_PATH) finds the plugin in <prefix>/lib/lv2, that the bundle is whole and that
# lv2info lists its presets and its editor.
# Usage: install_test.sh BUILD_DIR PREFIX
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component lv2 >/dev/null
bundle="$prefix/lib/lv2/kelo-va.lv2"
for file in manifest.ttl kelo_va.ttl presets.ttl kelo_va.so kelo_va_ui.ttl kelo_va_ui.so; do
    [ -f "$bundle/$file" ] || { echo "missing $bundle/$file" >&2; exit 1; }
done
found=$(LV2_PATH="$prefix/lib/lv2" lv2ls)
[ "$found" = "urn:kelo:va" ] || { echo "lv2ls found: '$found'" >&2; exit 1; }
LV2_PATH="$prefix/lib/lv2:/usr/lib/lv2" lv2info urn:kelo:va | grep -q "Filter Cutoff" ||
    { echo "lv2info does not show the ports" >&2; exit 1; }
# The 16 factory performances as presets, listed under their names.
presets=$(LV2_PATH="$prefix/lib/lv2:/usr/lib/lv2" lv2info urn:kelo:va |
    awk '/^\tPresets:/ { listing = 1; next } /^$/ { listing = 0 } listing { n++ } END { print n + 0 }')
[ "$presets" = 16 ] || { echo "lv2info lists $presets presets" >&2; exit 1; }
LV2_PATH="$prefix/lib/lv2:/usr/lib/lv2" lv2info urn:kelo:va | grep -q "Acid Run" ||
    { echo "lv2info does not list Acid Run" >&2; exit 1; }
# The editor, an X11 UI whose shared object is in the bundle.
LV2_PATH="$prefix/lib/lv2:/usr/lib/lv2" lv2info urn:kelo:va |
    awk '/^\tUIs:/ { ui = 1 } ui && /X11UI/ { found = 1 } END { exit !found }' ||
    { echo "lv2info does not list the X11 editor" >&2; exit 1; }
echo "installed and found in $prefix/lib/lv2"

#!/bin/sh
# Installs the VST3 component of a build into a fresh prefix and checks that the bundle lies in
# <prefix>/lib/vst3, where hosts look on a system-wide install, its shared object in
# Contents/x86_64-linux exporting the module's three functions alone.
# Usage: install_test.sh BUILD_DIR PREFIX
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component vst3 >/dev/null
plugin="$prefix/lib/vst3/kelo-va.vst3/Contents/x86_64-linux/kelo-va.so"
[ -f "$plugin" ] || { echo "missing $plugin" >&2; exit 1; }
exported=$(nm -D --defined-only "$plugin" | awk '{ print $3 }' | LC_ALL=C sort | tr '\n' ' ')
[ "$exported" = "GetPluginFactory ModuleEntry ModuleExit " ] ||
    { echo "the plugin exports: $exported" >&2; exit 1; }
echo "installed in $prefix/lib/vst3"

#!/bin/sh
# Installs the CLAP component of a build into a fresh prefix and checks that the plugin lies in
# <prefix>/lib/clap, where hosts look on a system-wide install, exporting clap_entry alone.
# Usage: install_test.sh BUILD_DIR PREFIX
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component clap >/dev/null
plugin="$prefix/lib/clap/kelo-va.clap"
[ -f "$plugin" ] || { echo "missing $plugin" >&2; exit 1; }
# AddressSanitizer marks each global it instruments with a symbol of its own (__odr_asan.*): not
# the plugin's, and only in that build.
exported=$(nm -D --defined-only "$plugin" | awk '{ print $3 }' | grep -v '^__odr_asan\.' || true)
[ "$exported" = "clap_entry" ] || { echo "the plugin exports: $exported" >&2; exit 1; }
echo "installed in $prefix/lib/clap"

#!/usr/bin/env bash
# Installs Kelo VA for the current user, without root: the program, its factory bank and skin,
# the desktop entry, icons and metainfo under ~/.local, the LV2 plugin in ~/.lv2, the CLAP plugin
# in ~/.clap and the VST3 bundle in ~/.vst3, where hosts look.
# Builds a Release tree first (build/user, or KELO_USER_BUILD) when needed. Everything it puts in
# place, folders it made included, is listed in ~/.local/share/kelo-va/install_manifest.txt, which
# scripts/uninstall-user.sh removes again.
#   install-user.sh
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KELO_USER_BUILD:-$source_dir/build/user}
: "${HOME:?HOME must be set}"
prefix=$HOME/.local
manifest=$prefix/share/kelo-va/install_manifest.txt
roots=("$prefix" "$HOME/.lv2" "$HOME/.clap" "$HOME/.vst3")

# What exists under the places this install writes to, to tell afterwards what it added.
snapshot() {
    for root in "${roots[@]}"; do
        if [[ -e $root ]]; then find "$root"; fi
    done | LC_ALL=C sort
}

# The build shows its progress (the first one takes a few minutes) and uses every core.
jobs=$(nproc)
echo "Kelo VA: building $build with $jobs jobs"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELO_TESTS=OFF \
    -DKELO_BENCHMARKS=OFF -DKELO_LV2_INSTALL_DIR=.lv2 -DKELO_CLAP_INSTALL_DIR=.clap \
    -DKELO_VST3_INSTALL_DIR=.vst3 >/dev/null
cmake --build "$build" -j "$jobs"

before=$(mktemp)
trap 'rm -f "$before"' EXIT
snapshot >"$before"

rm -f "$build"/install_manifest*.txt
cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
cmake --install "$build" --prefix "$HOME" --component lv2 >/dev/null
cmake --install "$build" --prefix "$HOME" --component clap >/dev/null
cmake --install "$build" --prefix "$HOME" --component vst3 >/dev/null

# The desktop entry starts the program by its full path: ~/.local/bin need not be on the PATH
# the desktop was started with.
desktop=$prefix/share/applications/io.kelo.KeloVA.desktop
sed -i "s|^Exec=kelo-va\$|Exec=$prefix/bin/kelo-va|" "$desktop"

if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$prefix/share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null &&
    [[ -f $prefix/share/icons/hicolor/index.theme ]]; then
    gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
fi

# The list: the files cmake installed (some may have been there before, from an earlier install),
# whatever this install added (folders, caches), and what an earlier list named.
mkdir -p "$(dirname "$manifest")"
{
    for list in "$build"/install_manifest*.txt; do
        cat "$list"
        echo  # cmake ends its list without a newline
    done
    LC_ALL=C comm -13 "$before" <(snapshot)
    if [[ -f $manifest ]]; then cat "$manifest"; fi
} | grep -v -x -F -e '' -e "$manifest" -e "$manifest.new" | LC_ALL=C sort -u >"$manifest.new"
mv "$manifest.new" "$manifest"

echo "Kelo VA installed:"
echo "  program   $prefix/bin/kelo-va"
echo "  plugins   $HOME/.lv2/kelo-va.lv2"
echo "            $HOME/.clap/kelo-va.clap"
echo "            $HOME/.vst3/kelo-va.vst3"
echo "  list      $manifest"
echo "Undo with scripts/uninstall-user.sh."

#!/usr/bin/env bash
# The one-command install for a user, into a temporary home: a host's default plugin search (no
# LV2_PATH) finds the plugin in ~/.lv2, the CLAP plugin lies in ~/.clap, the VST3 bundle in ~/.vst3,
# the desktop entry validates and starts the installed
# program, which finds its factory bank under ~/.local; the uninstall leaves the home as it was.
#   install_user_test.sh SOURCE_FOLDER USER_BUILD_FOLDER [COMPILER_LAUNCHER]
set -euo pipefail
source_dir=$1
build=$2
launcher=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
mkdir -p "$home"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Built beforehand with the real home, so a compiler cache stays out of the temporary one; the
# install script then finds the tree up to date. What is checked is where things go and that they
# are found and run, so the tree links without link-time optimisation: its objects are the ones
# the test suite's own tree compiled, and the cache hands them over.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELO_TESTS=OFF \
    -DKELO_BENCHMARKS=OFF -DKELO_LV2_INSTALL_DIR=.lv2 -DKELO_CLAP_INSTALL_DIR=.clap \
    -DKELO_VST3_INSTALL_DIR=.vst3 -DKELO_LTO_LINKS=OFF \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} >/dev/null
cmake --build "$build" -j2 >/dev/null

in_home() { env -u LV2_PATH HOME="$home" XDG_DATA_HOME="$home/.local/share" "$@"; }
tree() { (cd "$home" && find . -mindepth 1 | LC_ALL=C sort); }

if in_home lv2ls | grep -qx "urn:kelo:va"; then
    fail "the plugin is found before the install (installed system-wide?)"
fi
mkdir -p "$home/.config" && echo keep >"$home/.config/mine.txt"
before=$(tree)

installed=$(KELO_USER_BUILD=$build in_home bash "$source_dir/scripts/install-user.sh")
# The build is not silent: cmake's progress shows, and it builds on every core.
grep -q "Built target kelo-va$" <<<"$installed" || fail "the install hides the build's progress"
grep -qF "with $(nproc) jobs" <<<"$installed" || fail "the install does not build on every core"

in_home lv2ls | grep -qx "urn:kelo:va" || fail "lv2ls does not find urn:kelo:va"
[[ -f $home/.lv2/kelo-va.lv2/kelo_va.so ]] || fail "no plugin in ~/.lv2/kelo-va.lv2"
[[ ! -e $home/.local/lib/lv2 ]] || fail "a bundle went to ~/.local/lib/lv2, where hosts do not look"
clap=$home/.clap/kelo-va.clap
[[ -f $clap ]] || fail "no plugin in ~/.clap"
nm -D --defined-only "$clap" | grep -q ' clap_entry$' || fail "~/.clap/kelo-va.clap exports no clap_entry"
[[ ! -e $home/.local/lib/clap ]] || fail "the CLAP plugin went to ~/.local/lib/clap"
vst3=$home/.vst3/kelo-va.vst3/Contents/x86_64-linux/kelo-va.so
[[ -f $vst3 ]] || fail "no VST3 bundle in ~/.vst3"
nm -D --defined-only "$vst3" | grep -q ' GetPluginFactory$' ||
    fail "the VST3 bundle's kelo-va.so exports no GetPluginFactory"
[[ ! -e $home/.local/lib/vst3 ]] || fail "the VST3 bundle went to ~/.local/lib/vst3"

desktop=$home/.local/share/applications/io.kelo.KeloVA.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
program=$(sed -n 's/^Exec=//p' "$desktop")
[[ $program == "$home/.local/bin/kelo-va" && -x $program ]] ||
    fail "the desktop entry starts '$program'"
[[ -f $home/.local/share/icons/hicolor/256x256/apps/io.kelo.KeloVA.png ]] || fail "no icon"
[[ -f $home/.local/share/metainfo/io.kelo.KeloVA.metainfo.xml ]] || fail "no metainfo"
[[ $(cd / && "$program" --version) == kelo-va* ]] || fail "the installed program does not run"

# Started from elsewhere, the program fills a new user's slots from the bank under ~/.local.
(cd / && in_home ASAN_OPTIONS=detect_leaks=0 "$program" --restore-factory >/dev/null) ||
    fail "installed --restore-factory"
slots=$home/.local/share/Kelo/Kelo\ VA/Patches
for index in $(seq 1 16); do
    slot=$(printf '%s/patch-%02d.kva' "$slots" "$index")
    [[ -s $slot ]] || fail "slot $index was not filled from the factory bank"
done
rm -rf "$home/.local/share/Kelo"  # the user's own files, which an uninstall leaves alone

# A second install over the first changes nothing the uninstall needs.
KELO_USER_BUILD=$build in_home bash "$source_dir/scripts/install-user.sh" >/dev/null
in_home bash "$source_dir/scripts/uninstall-user.sh" >/dev/null
after=$(tree)
if [[ $before != "$after" ]]; then
    fail "the uninstall left the home changed:"
    diff <(echo "$before") <(echo "$after") >&2 || true
fi
in_home lv2ls | grep -qx "urn:kelo:va" && fail "the plugin is still found after the uninstall"
[[ ! -e $home/.clap ]] || fail "~/.clap is still there after the uninstall"
[[ ! -e $home/.vst3 ]] || fail "~/.vst3 is still there after the uninstall"

if [[ $failures -gt 0 ]]; then
    echo "install for a user: $failures checks failed" >&2
    exit 1
fi
echo "install for a user: every check passed"

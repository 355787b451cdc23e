#!/usr/bin/env bash
# Installs a build under a temporary prefix and checks what a desktop gets: the program, the
# factory bank, the desktop entry and the AppStream metainfo (both validated), the icons at their
# sizes; then runs the installed program, which must find its factory bank under the prefix.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
id=io.kelo.KeloVA
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

[[ -x $prefix/bin/kelo-va ]] || fail "no program in bin"
banks=("$prefix"/share/kelo-va/factory/*.kva)
[[ ${#banks[@]} -eq 16 ]] || fail "the factory bank holds ${#banks[@]} performances"

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo"
grep -qx "Exec=kelo-va" "$desktop" || fail "the desktop entry does not start kelo-va"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo names another desktop entry"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" ||
    fail "the metainfo names no licence"

# The screenshot the metainfo shows lies beside the documentation.
grep -q "<image type=\"source\" width=\"1536\" height=\"864\">https://.*/screenshots/panel.png</image>" \
    "$metainfo" || fail "the metainfo shows no screenshot of the panel"
[[ -s $prefix/share/doc/kelo-va/screenshots/panel.png ]] || fail "no screenshot installed"

# The manual page renders without a warning and describes every option the help lists.
manual=$prefix/share/man/man1/kelo-va.1
if [[ -f $manual ]]; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "the manual page has warnings: $warnings"
    page=$(MANWIDTH=200 man -l "$manual" 2>/dev/null | col -b)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "SEE ALSO"; do
        grep -qx "$section" <<<"$page" || fail "the manual page has no $section"
    done
    for option in $("$prefix/bin/kelo-va" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' |
        grep -oE -- '--[a-z-]+|-[a-zA-Z]'); do
        grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$page" ||
            fail "the manual page does not describe $option"
    done
else
    fail "no manual page"
fi

for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ ! -f $icon ]]; then
        fail "no ${size}px icon"
        continue
    fi
    # The PNG signature, then the header's width and height (big-endian) at bytes 16..23.
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    [[ $signature == 89504e470d0a1a0a ]] || fail "${size}px icon is no PNG"
    read -r -a dims <<<"$(od -An -tu1 -j16 -N8 "$icon")"
    width=$(((dims[0] << 24) | (dims[1] << 16) | (dims[2] << 8) | dims[3]))
    height=$(((dims[4] << 24) | (dims[5] << 16) | (dims[6] << 8) | dims[7]))
    [[ $width -eq $size && $height -eq $size ]] || fail "${size}px icon is ${width}x${height}"
done

# The installed program, started from elsewhere, fills a new user's slots from its own bank.
home=$scratch/home
mkdir -p "$home"
version=$(cd / && "$prefix/bin/kelo-va" --version)
[[ $version == "kelo-va 0.4.1" ]] || fail "installed --version says '$version'"
(cd / && HOME=$home XDG_DATA_HOME=$home/data ASAN_OPTIONS=detect_leaks=0 \
    "$prefix/bin/kelo-va" --restore-factory >/dev/null) || fail "installed --restore-factory"
slots=$home/data/Kelo/Kelo\ VA/Patches
for index in $(seq 1 16); do
    slot=$(printf '%s/patch-%02d.kva' "$slots" "$index")
    cmp -s "$slot" "${banks[index - 1]}" || fail "slot $index is not the installed performance"
done

if [[ $failures -gt 0 ]]; then
    echo "install: $failures checks failed" >&2
    exit 1
fi
echo "install: every check passed"

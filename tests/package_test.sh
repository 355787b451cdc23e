#!/usr/bin/env bash
# The Debian package, built and used as a Debian 12 user gets it: dpkg-buildpackage on a copy of
# the source tree, lintian on what it made (an error or a warning fails), then the package
# installed into a clean Debian 12 system made by debootstrap from the Debian mirror this machine's
# apt uses. There the installed program answers --version, fills a new user's slots from its own
# factory bank, renders a factory performance to a 24-bit stereo WAV file that sounds (the same
# bytes as the tree's own program renders), and lv2ls finds the LV2 plugin; after a purge the
# system holds exactly the files it held before the install.
#   package_test.sh SOURCE_FOLDER WORK_FOLDER PROGRAM [COMPILER_LAUNCHER]
# WORK_FOLDER keeps the debootstrap'ed system (cache/) between runs, so a second run only builds
# and installs; output/ keeps the last run's packages, build log and lintian report. Needs root
# for debootstrap and chroot: without, it skips (exit 77) and says why.
set -euo pipefail
source_dir=$1
work=$2
program=$3
launcher=${4:-}
skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}
die() {
    echo "FAILED: $*" >&2
    exit 1
}
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
started=$SECONDS
step() { echo "-- $(($SECONDS - started)) s: $*"; }

[[ $(id -u) -eq 0 ]] || skip "building and installing the package in a debootstrap'ed system needs root"
for tool in dpkg-buildpackage dh lintian debootstrap chroot sox; do
    command -v "$tool" >/dev/null || die "$tool is missing: run scripts/setup.sh test"
done
chroot / true 2>/dev/null || skip "chroot does not work here (no CAP_SYS_CHROOT)"

suite=bookworm
version=$(sed -n '1s/^kelo-va (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
upstream=${version%-*}
deb_name=kelo-va_${version}_amd64.deb
mkdir -p "$work"
work=$(cd "$work" && pwd)
cache=$work/cache
output=$work/output
sources=$work/source
root=$work/system

# Nothing of a run is left mounted or half made (a run cut short included: debootstrap mounts
# inside the system it makes); the cache stays.
mounts_inside() { findmnt -rn -o TARGET | grep -F "$work/" | LC_ALL=C sort -r; }
cleanup() {
    local target
    while read -r target; do
        [[ -n $target ]] && { umount "$target" 2>/dev/null || umount -l "$target"; }
    done <<<"$(mounts_inside)"
    [[ -z $(mounts_inside) ]] || return  # never remove anything through a mount
    rm -rf --one-file-system "$root" "$sources" "$cache/system.new"
}
trap cleanup EXIT
cleanup

# The Debian archive and security archive this machine's apt uses, as "URI SUITE" pairs from the
# one-line and the deb822 source lists.
apt_sources() {
    local list
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $list ]] || continue
        awk '$1 == "deb" {
                 i = 2
                 if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                 print $i, $(i + 1)
             }' "$list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [[ -f $list ]] || continue
        awk 'function flush(   n, m, i, j, u, s) {
                 if (types ~ /(^| )deb( |$)/ && enabled != "no") {
                     n = split(uris, u, " "); m = split(suites, s, " ")
                     for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
                 }
                 types = uris = suites = enabled = ""
             }
             /^#/ { next }
             /^[ \t]*$/ { flush(); next }
             { field = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
             field == "types:" { types = value }
             field == "uris:" { uris = value }
             field == "suites:" { suites = value }
             field == "enabled:" { enabled = tolower(value) }
             END { flush() }' "$list"
    done
}
mirror=$(apt_sources | awk -v suite="$suite" '$2 == suite { print $1; exit }')
security=$(apt_sources | awk -v suite="$suite-security" '$2 == suite { print $1; exit }')
if [[ -z $mirror ]]; then
    mirror=http://deb.debian.org/debian
    echo "-- no $suite source in /etc/apt: using $mirror"
fi
mirror=${mirror%/}

# The package, built from a copy of the tree (dpkg-buildpackage writes beside the source folder):
# the files git knows and new ones it does not ignore, or, outside a git checkout, all but the
# build folders.
step "building the package"
copy=$sources/kelo-va-$upstream
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _ |
        tar -cf - --null -T -) | tar -C "$copy" -xf -
else
    tar -C "$source_dir" -cf - --exclude=./build --exclude='./build-*' --exclude='./obj-*' \
        --exclude=./.git . | tar -C "$copy" -xf -
fi
jobs=$(nproc)
rm -rf "$output" && mkdir -p "$output"
# debhelper gives the build a home of its own, so a compiler cache is named outright: one of this
# test's own, kept for the next run (the package's flags are not the test suite's).
if [[ $(basename "${launcher:-none}") == ccache ]]; then export CCACHE_DIR=$work/ccache; fi
if ! (cd "$copy" && env DEB_BUILD_OPTIONS="parallel=$jobs" \
    ${launcher:+CMAKE_CXX_COMPILER_LAUNCHER=$launcher} \
    dpkg-buildpackage -b -us -uc) >"$output/build.log" 2>&1; then
    tail -n 40 "$output/build.log" >&2
    die "dpkg-buildpackage failed (the whole log: $output/build.log)"
fi
mv "$sources"/*.deb "$sources"/*.changes "$sources"/*.buildinfo "$output/"
deb=$output/$deb_name
[[ -f $deb ]] || die "dpkg-buildpackage made no $deb_name"

step "linting the package"
# The informational and pedantic tags are shown; an error or a warning fails (lintian's exit
# status 2), and so does a lintian that could not check (1).
status=0
lintian --fail-on error,warning --pedantic --display-info \
    "$output/kelo-va_${version}_amd64.changes" >"$output/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$output/lintian.txt" || true
[[ $status -ne 1 ]] || die "lintian could not check the package"
if [[ $status -ne 0 ]] || grep -qE '^[EW]: ' "$output/lintian.txt"; then
    fail "lintian reports errors or warnings"
fi

# What the package holds: the program, its manual page and data, the desktop files and the three
# plugins in the system's folders.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for path in /usr/bin/kelo-va /usr/share/man/man1/kelo-va.1.gz \
    /usr/share/applications/io.kelo.KeloVA.desktop \
    /usr/share/metainfo/io.kelo.KeloVA.metainfo.xml \
    /usr/share/doc/kelo-va/screenshots/panel.png /usr/share/doc/kelo-va/copyright \
    /usr/lib/lv2/kelo-va.lv2/manifest.ttl /usr/lib/lv2/kelo-va.lv2/kelo_va.so \
    /usr/lib/lv2/kelo-va.lv2/kelo_va_ui.so /usr/lib/clap/kelo-va.clap \
    /usr/lib/vst3/kelo-va.vst3/Contents/x86_64-linux/kelo-va.so; do
    grep -qxF "$path" <<<"$contents" || fail "the package holds no $path"
done
for size in 16 24 32 48 64 128 256; do
    grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/io.kelo.KeloVA.png" <<<"$contents" ||
        fail "the package holds no ${size}px icon"
done
[[ $(grep -c '^/usr/share/kelo-va/factory/.*\.kva$' <<<"$contents") -eq 16 ]] ||
    fail "the package does not hold the 16 factory performances"

# The clean system, made once: debootstrap's minimal base from the machine's mirror, with the
# package's dependencies (as its Depends field names them, from the archive) and lilv-utils for
# lv2ls. The next run takes it from the cache while the package's dependencies stay the same.
# A command inside the system at $1, in an environment of its own.
in_system() {
    local dir=$1
    shift
    chroot "$dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}
in_root() { in_system "$root" "$@"; }
depends=$(dpkg-deb -f "$deb" Depends)
key="$suite $mirror $security | $depends | lilv-utils"
if [[ ! -f $cache/system.key || $(cat "$cache/system.key") != "$key" ]]; then
    step "making a clean $suite system with debootstrap from $mirror"
    rm -rf --one-file-system "$cache/system" "$cache/system.key"
    mkdir -p "$cache"
    new=$cache/system.new
    debootstrap --variant=minbase "$suite" "$new" "$mirror" >"$output/debootstrap.log" 2>&1 ||
        { tail -n 20 "$output/debootstrap.log" >&2; die "debootstrap failed"; }
    {
        echo "deb $mirror $suite main"
        echo "deb $mirror $suite-updates main"
        [[ -z $security ]] || echo "deb ${security%/} $suite-security main"
    } >"$new/etc/apt/sources.list"
    # No service starts inside the system.
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod 755 "$new/usr/sbin/policy-rc.d"
    if ! { in_system "$new" apt-get update -qq &&
        in_system "$new" env DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -q \
            --no-install-recommends "$depends, lilv-utils" &&
        in_system "$new" apt-get clean; } >"$output/system.log" 2>&1; then
        tail -n 20 "$output/system.log" >&2
        die "the package's dependencies did not install from $mirror"
    fi
    mv "$new" "$cache/system"
    echo "$key" >"$cache/system.key"
fi

step "installing the package"
cp -a "$cache/system" "$root"
mount -t proc proc "$root/proc" || skip "cannot mount /proc inside the system"
# Every file of the system, but what apt, dpkg and debconf keep for themselves (their lists,
# caches, logs and backups) and the scratch folder /tmp.
files() {
    (cd "$root" && find . -xdev -path ./proc -prune -o -path ./tmp -prune -o -print) |
        grep -v -E '^\./var/(cache/apt|lib/apt|log|cache/debconf)(/|$)' |
        grep -v -E '^\./var/lib/dpkg/[^/]+-old$' | LC_ALL=C sort
}
before=$(files)
cp "$deb" "$root/tmp/"
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$deb_name" >"$output/install.log" 2>&1; then
    cat "$output/install.log" >&2
    die "apt-get install of the package failed"
fi

step "running the installed program"
reported=$(in_root kelo-va --version) || fail "kelo-va --version failed"
[[ $reported == "kelo-va $upstream" ]] || fail "the installed program says '$reported'"
mkdir -p "$root/tmp/home"
in_root env HOME=/tmp/home sh -c 'cd / && kelo-va --restore-factory' >/dev/null ||
    fail "the installed program did not find its factory bank"
for index in $(seq 1 16); do
    slot=$(printf '%s/tmp/home/.local/share/Kelo/Kelo VA/Patches/patch-%02d.kva' "$root" "$index")
    [[ -s $slot ]] || fail "slot $index was not filled from the installed factory bank"
done
performance=/usr/share/kelo-va/factory/01-acid-run.kva
in_root env HOME=/tmp/home kelo-va --render "$performance" /tmp/render.wav >/dev/null ||
    fail "kelo-va --render failed"
wav=$root/tmp/render.wav
if [[ -f $wav ]]; then
    [[ $(sox --i -c "$wav") == 2 ]] || fail "the render is not stereo"
    [[ $(sox --i -b "$wav") == 24 ]] || fail "the render is not 24-bit"
    [[ $(sox --i -e "$wav") == "Signed Integer PCM" ]] || fail "the render is not integer PCM"
    peak=$(sox "$wav" -n stats 2>&1 | awk '$1 == "Pk" && $2 == "lev" { print $4 }')
    awk -v peak="$peak" 'BEGIN { exit !(peak > -40) }' ||
        fail "the render is silent (peak $peak dB)"
    # Packaged with Debian's build flags, the program plays exactly as the tree's own build.
    (cd "$work" && HOME=$work "$program" --render "$source_dir/assets/factory/01-acid-run.kva" \
        "$work/tree-render.wav" >/dev/null) || fail "the tree's program did not render"
    cmp -s "$wav" "$work/tree-render.wav" ||
        fail "the installed program renders other samples than the tree's own"
    rm -f "$work/tree-render.wav"
else
    fail "the render wrote no WAV file"
fi
plugins=$(in_root lv2ls) || fail "lv2ls failed"
grep -qx "urn:kelo:va" <<<"$plugins" || fail "lv2ls does not find urn:kelo:va"

step "purging the package"
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kelo-va \
    >"$output/purge.log" 2>&1; then
    cat "$output/purge.log" >&2
    die "apt-get purge failed"
fi
in_root dpkg-query -W -f='${db:Status-Status}' kelo-va 2>/dev/null | grep -qx 'installed' &&
    fail "kelo-va is still installed after the purge"
after=$(files)
if [[ $before != "$after" ]]; then
    fail "the purge left the system changed:"
    diff <(echo "$before") <(echo "$after") >&2 || true
fi

step "done"
if [[ $failures -gt 0 ]]; then
    echo "package: $failures checks failed" >&2
    exit 1
fi
echo "package: every check passed"

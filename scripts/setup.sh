#!/usr/bin/env bash
# Installs the Debian packages Kelo VA needs: `setup.sh play` what building and playing needs,
# `setup.sh test` (the default) that and what the tests need. Safe to run again: it only calls
# apt-get when something is missing (through sudo when not run as root), and says nothing when
# all is present.
set -euo pipefail

# What building and playing needs: the compiler, SDL2, libpng, X11, ALSA, RtMidi, JACK's client
# library, the LV2 headers (the plugin builds beside the program), the CLAP plugin's C headers
# (dpf-source: only its headers are used) and liblo (OSC, for session managers).
play_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libpng-dev libx11-dev libasound2-dev
    # RtMidi and the JACK2 headers in one command: on its own librtmidi-dev pulls JACK1's headers.
    librtmidi-dev libjack-jackd2-dev
    lv2-dev
    dpf-source
    liblo-dev
)
# What the tests need on top.
test_packages=(
    # Shares objects between the test command's release tree and the install test's tree.
    ccache
    jackd2
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xdotool x11-utils sox
    # A window manager for the tests of the window with a frame around it.
    openbox
    # The LV2 plugin: the standard's vocabularies (lv2_validate), sord_validate behind it, lilv
    # for the test host and lv2ls/lv2info, jalv as the real host of the end-to-end test.
    sordi liblilv-dev lilv-utils jalv
    # Ardour's headless tools (ardour7-lua): the plugin in a second real host, a session rendered
    # with a factory preset. About 70 packages, 210 MB.
    ardour
    valgrind
    # Loudness (EBU R128) of the factory performances in their test.
    libebur128-dev
    # Validating the installed desktop entry and AppStream metainfo, and the manual page (man-db's
    # man with groff's warnings; col from bsdextrautils).
    desktop-file-utils appstream man-db bsdextrautils
    # The Debian package's test: debhelper builds the package (dpkg-buildpackage), lintian checks
    # it, and debootstrap makes the clean Debian 12 system it is installed into and purged from.
    debhelper lintian debootstrap
)

case "${1:-test}" in
    play) packages=("${play_packages[@]}") ;;
    test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: setup.sh [play|test]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "Missing packages: ${missing[*]}; install them as root (apt-get install ...)." >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Kelo VA: installing ${#missing[@]} Debian packages: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"

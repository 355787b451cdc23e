#!/usr/bin/env bash
# Installs what is missing (asking for sudo only then), builds the program alone (not the tests)
# and starts it as the current user, with any arguments given here (for example --verbose).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" play
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} ]]; then
    echo "Note: started as root through sudo; the synthesizer will not reach $SUDO_USER's sound" \
        "server and keeps its patches in root's home. Run this script as $SUDO_USER instead." >&2
fi
echo "Kelo VA: building the synthesizer (a few minutes the first time)"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELO_TESTS=OFF \
    -DKELO_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target kelo-va
exec "$root/build/release/kelo-va" "$@"

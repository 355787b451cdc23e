#!/usr/bin/env bash
# Installs what is missing (asking for sudo only then), builds the program alone (not the tests)
# and starts it as the current user, with any arguments given here (for example --verbose). Its
# tree, build/play, is its own: the test command builds its trees elsewhere with other options,
# and the two can run at the same time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" play
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} ]]; then
    echo "Note: started as root through sudo; the synthesizer will not reach $SUDO_USER's sound" \
        "server and keeps its patches in root's home. Run this script as $SUDO_USER instead." >&2
fi
echo "Kelo VA: building the synthesizer (a few minutes the first time)"
build=$root/build/play
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELO_TESTS=OFF \
    -DKELO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kelo-va
exec "$build/kelo-va" "$@"

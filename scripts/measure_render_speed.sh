#!/usr/bin/env bash
# How much faster than real time `kelo-va --render` is: renders each factory sequence and
# divides the length of the audio by the wall time it took.
#   scripts/measure_render_speed.sh [BUILD_FOLDER] [--loops N] [--rate HZ]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
shift || true
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
total_audio=0
total_wall=0
for performance in "$root"/assets/factory/*.kva; do
    grep -qE '^S [0-9]+ [0-9]' "$performance" || continue  # keyboard sounds have no sequence
    start=$(date +%s.%N)
    "$build/kelo-va" --render "$performance" "$scratch/out.wav" "$@" >/dev/null
    end=$(date +%s.%N)
    bytes=$(stat -c %s "$scratch/out.wav")
    rate=$(od -An -tu4 -j24 -N4 "$scratch/out.wav" | tr -d ' ')
    audio=$(awk "BEGIN { print ($bytes - 44) / 6 / $rate }")
    wall=$(awk "BEGIN { print $end - $start }")
    printf '%-28s %6.2f s of audio in %5.2f s: %5.1f x real time\n' \
        "$(basename "$performance")" "$audio" "$wall" "$(awk "BEGIN { print $audio / $wall }")"
    total_audio=$(awk "BEGIN { print $total_audio + $audio }")
    total_wall=$(awk "BEGIN { print $total_wall + $wall }")
done
printf 'all sequences: %.1f x real time\n' "$(awk "BEGIN { print $total_audio / $total_wall }")"

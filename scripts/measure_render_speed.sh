#!/usr/bin/env bash
# How much faster than real time `kelo-va --render` is: renders each factory sequence and
# divides the length of the audio by the time it took, both wall time and the process's CPU time
# (user + system), which a busy shared machine disturbs less.
#   scripts/measure_render_speed.sh [BUILD_FOLDER] [--loops N] [--rate HZ]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
shift || true
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TIMEFORMAT='%R %U %S'
totals="0 0 0"
for performance in "$root"/assets/factory/*.kva; do
    grep -qE '^S [0-9]+ [0-9]' "$performance" || continue  # keyboard sounds have no sequence
    { time "$build/kelo-va" --render "$performance" "$scratch/out.wav" "$@" >/dev/null; } \
        2>"$scratch/time"
    read -r wall user system <"$scratch/time"
    bytes=$(stat -c %s "$scratch/out.wav")
    rate=$(od -An -tu4 -j24 -N4 "$scratch/out.wav" | tr -d ' ')
    audio=$(awk "BEGIN { print ($bytes - 44) / 6 / $rate }")
    cpu=$(awk "BEGIN { print $user + $system }")
    awk -v name="$(basename "$performance")" -v audio="$audio" -v wall="$wall" -v cpu="$cpu" \
        'BEGIN { printf "%-24s %6.2f s of audio: %5.1f x real time (wall), %5.1f x (CPU)\n",
                 name, audio, audio / wall, audio / cpu }'
    totals=$(awk -v t="$totals" -v a="$audio" -v w="$wall" -v c="$cpu" \
        'BEGIN { split(t, x, " "); print x[1] + a, x[2] + w, x[3] + c }')
done
awk -v t="$totals" 'BEGIN { split(t, x, " ");
    printf "all sequences: %.1f x real time (wall), %.1f x (CPU)\n", x[1] / x[2], x[1] / x[3] }'

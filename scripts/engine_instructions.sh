#!/usr/bin/env bash
# Counts the instructions the engine's render spends per voice-sample on the benchmark sounds, and
# per frame on an idle instance, under callgrind: repeatable where wall time on a shared machine is
# not. Ends with the ratios the engine is held to: the worst case over the default sound, and the
# running pattern over the same sound held still. Usage:
# scripts/engine_instructions.sh [build folder, default build/release] [seconds, default 2]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-2}
tool="$build/bench/render_cost"
# The engine as it ships, linked with link-time optimisation, which the test command leaves out of
# the benchmarks it only builds.
cmake "$build" -DKELO_BENCHMARK_LTO=ON >/dev/null
cmake --build "$build" --target render_cost >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
declare -A per
for sound in default worst sequencer held idle; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$sound" \
        --toggle-collect='audio::VirtualAnalogSynth::render(*' "$tool" "$sound" "$seconds" \
        >/dev/null 2>&1
    total=$(callgrind_annotate "$out/$sound" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    if [[ $sound == idle ]]; then
        awk -v s="$sound" -v t="$total" -v n="$seconds" \
            'BEGIN { printf "%-10s %14d instructions  %7.1f per frame\n", s, t, t / (n * 48000) }'
    else
        per[$sound]=$(awk -v t="$total" -v n="$seconds" 'BEGIN { printf "%.1f", t / (n * 48000 * 12) }')
        printf "%-10s %14d instructions  %7.1f per voice-sample\n" "$sound" "$total" "${per[$sound]}"
    fi
done
awk -v w="${per[worst]}" -v d="${per[default]}" -v s="${per[sequencer]}" -v h="${per[held]}" \
    'BEGIN { printf "worst / default %.3f, sequencer / held %.3f\n", w / d, s / h }'

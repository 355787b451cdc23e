#!/usr/bin/env bash
# Counts the instructions the engine's render spends on the benchmark sounds under callgrind:
# repeatable where wall time on a shared machine is not. Per voice-sample for the sounds of 12
# voices, per frame for the default sound with one and with four voices (in calls of 16 and of 256
# frames) and for an idle instance. Ends with the ratios the engine is held to: the worst case and
# the heaviest sound over the default sound, the running pattern over the same sound held still,
# and one voice over four per frame. Usage:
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

# Instructions inside render for a sound, in calls of a block of frames.
count() {
    local file="$out/$1-$2"
    valgrind --tool=callgrind --callgrind-out-file="$file" \
        --toggle-collect='audio::VirtualAnalogSynth::render(*' "$tool" "$1" "$seconds" "$2" \
        >/dev/null 2>&1
    callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}

frames=$((seconds * 48000))
declare -A per
for sound in default worst heaviest sequencer held; do
    total=$(count "$sound" 256)
    per[$sound]=$(awk -v t="$total" -v n="$frames" 'BEGIN { printf "%.1f", t / (n * 12) }')
    printf "%-14s %14d instructions  %8.1f per voice-sample\n" "$sound" "$total" "${per[$sound]}"
done
for case in one:16 four:16 one:256 four:256 idle:256; do
    sound=${case%%:*}
    block=${case##*:}
    total=$(count "$sound" "$block")
    per[$case]=$(awk -v t="$total" -v n="$frames" 'BEGIN { printf "%.2f", t / n }')
    printf "%-14s %14d instructions  %8.2f per frame\n" "$sound/$block" "$total" "${per[$case]}"
done
awk -v w="${per[worst]}" -v h="${per[heaviest]}" -v d="${per[default]}" -v s="${per[sequencer]}" \
    -v held="${per[held]}" -v o16="${per[one:16]}" -v f16="${per[four:16]}" \
    -v o256="${per[one:256]}" -v f256="${per[four:256]}" 'BEGIN {
    printf "worst / default %.3f, heaviest / default %.3f, sequencer / held %.3f\n",
           w / d, h / d, s / held
    printf "one voice / four voices per frame: %.3f in calls of 16, %.3f in calls of 256\n",
           o16 / f16, o256 / f256 }'

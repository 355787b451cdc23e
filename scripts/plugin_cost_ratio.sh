#!/usr/bin/env bash
# The LV2 plugin's cost over the engine's for the same 12 held voices, in instructions counted by
# callgrind, which stay the same on a busy machine where times do not. Runs the plugin benchmark's
# PluginOverEngine cases once under callgrind and divides the instructions of the plugin's second
# of audio (its run through the descriptor) by those of the engine's (render directly).
# Usage: scripts/plugin_cost_ratio.sh [BUILD_DIR]   (a release build with the benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
bench="$build/bench/plugin_benchmark"
[[ -x "$bench" ]] || { echo "no $bench: build the release configuration first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

inclusive() {  # instructions of a function and everything it calls
    callgrind_annotate --inclusive=yes "$1" | awk -v name="$2" \
        'index($0, name) { gsub(",", "", $1); print $1; exit }'
}

for patch in DefaultPatch WorstCasePatch; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$patch" "$bench" \
        --benchmark_filter="BM_PluginOverEngine$patch/" \
        --benchmark_min_time=0.000001 >/dev/null 2>&1
    engine=$(inclusive "$out/$patch" "Engine::renderSecond")
    plugin=$(inclusive "$out/$patch" "Plugin::renderSecond")
    awk -v patch="$patch" -v e="$engine" -v p="$plugin" 'BEGIN {
        printf "%-15s engine %14.0f  plugin %14.0f  plugin/engine %.4f\n", patch, e, p, p / e }'
done

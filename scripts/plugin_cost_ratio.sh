#!/usr/bin/env bash
# The plugin's cost over the engine's in each format (LV2, CLAP, VST3) for the same 12 held voices,
# in instructions counted by callgrind, which stay the same on a busy machine where times do not.
# Runs each of the plugin benchmark's OverEngine cases once under callgrind and divides the
# instructions of the plugin's second of audio (its run or process calls as the format's host
# makes them) by those of the engine's (render directly): on the default patch, the worst case and
# an idle instance whose notes and echoes have died away.
# Usage: scripts/plugin_cost_ratio.sh [BUILD_DIR] [FORMAT...]
#        (a release build with the benchmarks; formats Lv2 Clap Vst3, all by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
shift || true
formats=("$@")
[[ ${#formats[@]} -gt 0 ]] || formats=(Lv2 Clap Vst3)
bench="$build/bench/plugin_benchmark"
[[ -f "$build/CMakeCache.txt" ]] || { echo "no $build: configure a release build first" >&2; exit 1; }
# The engine's side is measured as it ships, linked with link-time optimisation, which the test
# command leaves out of the benchmarks it only builds.
cmake "$build" -DKELO_BENCHMARK_LTO=ON >/dev/null
cmake --build "$build" --target plugin_benchmark >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

inclusive() {  # instructions of a function and everything it calls
    callgrind_annotate --inclusive=yes --threshold=100 "$1" | awk -v name="$2" \
        'index($0, name) && found == "" { gsub(",", "", $1); found = $1 } END { print found + 0 }'
}

# The benchmark's function that renders a second through each format's plugin.
renderer() {
    case $1 in
        Lv2) echo "Lv2Plugin::renderSecond" ;;
        Clap) echo "HostedPlugin<claptest::Instance>::renderSecond" ;;
        Vst3) echo "HostedPlugin<vst3test::Instance>::renderSecond" ;;
        *) echo "unknown format $1 (Lv2, Clap or Vst3)" >&2; exit 1 ;;
    esac
}

printf "%-6s %-15s %16s %16s  %s\n" format sound engine plugin plugin/engine
for format in "${formats[@]}"; do
    function=$(renderer "$format")
    for sound in DefaultPatch WorstCasePatch Idle; do
        file="$out/$format-$sound"
        valgrind --tool=callgrind --callgrind-out-file="$file" "$bench" \
            --benchmark_filter="^BM_${format}OverEngine/$sound\$" --benchmark_repetitions=1 \
            --benchmark_min_time=0.000001 >/dev/null 2>&1
        engine=$(inclusive "$file" "Engine::renderSecond")
        plugin=$(inclusive "$file" "$function")
        awk -v format="$format" -v sound="$sound" -v e="$engine" -v p="$plugin" 'BEGIN {
            printf "%-6s %-15s %16.0f %16.0f  %.4f\n", format, sound, e, p, p / e }'
    done
done

#!/usr/bin/env bash
# Instructions per frame of the frame benchmark's cases, counted by callgrind: unlike wall time on
# a shared machine, the count repeats from run to run, so before/after ratios can be trusted.
#
#   scripts/frame-instructions.sh [build folder]
#
# Needs valgrind. Counts only inside app::VaApp::render, divided by the number of its calls.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
benchmark=$build/bench/frame_benchmark
[[ -x "$benchmark" ]] || { echo "no benchmark at $benchmark; build it first" >&2; exit 1; }
work=$(mktemp -d /tmp/kelo-callgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT

for case in BM_DefaultPanelFrame BM_BusyPanelFrame; do
    valgrind --tool=callgrind --callgrind-out-file="$work/$case.out" --compress-strings=no \
        --toggle-collect='app::VaApp::render()' "$benchmark" --benchmark_filter="^$case/" \
        --benchmark_min_time=0.2 >/dev/null 2>"$work/$case.log"
    total=$(callgrind_annotate "$work/$case.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    # The number of render calls: callgrind's "calls=" lines into render.
    calls=$(awk '/^cfn=app::VaApp::render\(\)$/ { getline; split($1, a, "="); n += a[2] } END { print n + 0 }' "$work/$case.out")
    if [[ "$calls" -gt 0 ]]; then
        awk -v c="$case" -v t="$total" -v n="$calls" \
            'BEGIN { printf "%-22s %12.0f instructions per frame (%d frames)\n", c, t / n, n }'
    else
        echo "$case: no calls of app::VaApp::render counted" >&2
    fi
done

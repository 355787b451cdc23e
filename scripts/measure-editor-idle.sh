#!/bin/sh
# The plugin editor's idle cost: runs tests/editor/editor_idle_cost on a virtual display of its
# own and prints the CPU share of a host idling the editor for 10 s, and a changed frame's cost.
# Usage: scripts/measure-editor-idle.sh [BUILD_DIR] [SECONDS]
set -eu
build=${1:-build/dev}
seconds=${2:-10}
cmake --build "$build" --target editor_idle_cost >/dev/null
fd_file=$(mktemp)
Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1600x900x24 >"$fd_file" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$fd_file"' EXIT
for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
done
DISPLAY=":$(head -n1 "$fd_file")" "$build/tests/editor_idle_cost" "$seconds"

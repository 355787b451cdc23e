#!/usr/bin/env bash
# How much processor time the real program takes on a virtual display: idle, then with a recorded
# pattern running. Prints the percentage of one core used by all threads of the process over each
# measurement window (utime + stime of every thread from /proc/PID/task, the renderer's worker
# threads included, with the scheduler's own run time as a cross-check), and the busiest threads.
#
#   scripts/measure-cpu.sh [path/to/kelo-va] [seconds]
#
# Needs Xvfb and xdotool. The program plays into SDL's disk audio driver, so no sound device is
# needed; its files go to a temporary home that is removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/release/kelo-va}
seconds=${2:-10}
[[ -x "$binary" ]] || { echo "no program at $binary; build it first" >&2; exit 1; }

work=$(mktemp -d /tmp/kelo-cpu-XXXXXX)
display=""
for number in $(seq 120 199); do
    if [[ ! -e /tmp/.X11-unix/X$number && ! -e /tmp/.X$number-lock ]]; then
        display=":$number"
        break
    fi
done
[[ -n "$display" ]] || { echo "no free display number" >&2; exit 1; }

xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP PIPE  # still clean up when interrupted

Xvfb "$display" -noreset -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.05; done
export DISPLAY=$display

HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/dev/null "$binary" >"$work/program.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 200); do
    window=$(xdotool search --name '^Kelo VA 0\.4\.1$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "the window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true

ticks=$(getconf CLK_TCK)

# One line per thread: id, utime + stime in clock ticks, run time in ns from the scheduler, name.
thread_times() {
    for task in /proc/"$app_pid"/task/*; do
        local name fields run
        name=$(cat "$task/comm" 2>/dev/null) || continue
        # The name may hold spaces: the fields after the closing parenthesis are fixed.
        fields=$(sed 's/^.*) //' "$task/stat" 2>/dev/null) || continue
        run=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
        awk -v tid="${task##*/}" -v run="$run" -v name="${name// /_}" \
            '{ print tid, $12 + $13, run, name }' <<<"$fields"
    done | sort
}

measure() {
    local label=$1
    local before after
    before=$(thread_times)
    sleep "$seconds"
    after=$(thread_times)
    # Threads alive at both ends: before is "tid ticks ns name", after the same.
    join <(echo "$before") <(echo "$after") |
        awk -v label="$label" -v hz="$ticks" -v s="$seconds" '
            { ticks = $5 - $2; ns = $6 - $3; total += ticks; run += ns; by[$4] += ticks }
            END {
                printf "%-16s %6.1f %% of one core over %d s (utime + stime of all threads;", label, 100 * total / hz / s, s
                printf " scheduler run time %.1f %%)\n", 100 * run / 1e9 / s
                for (name in by) if (by[name] > 0) printf "    %6.1f %%  %s\n", 100 * by[name] / hz / s, name
            }' | { read -r head; echo "$head"; sort -rn | head -n 5; }
}

sleep 2  # start-up settles
measure "idle"

# A short pattern: record three notes into the first steps, then run the sequencer.
xdotool key --delay 80 F2 z x c F2 space
sleep 1
measure "pattern running"

#!/usr/bin/env bash
# The LV2 plugin in Ardour, a host this project did not write, driven by its headless tools: a
# new session on the dummy backend at 48 kHz with one MIDI track playing the plugin, a factory
# preset loaded on it and the song's tempo set to the performance's; the session saved, opened
# again and its master bus exported while the song rolls, so the preset's pattern plays from the
# host's transport. The export is then measured against `kelo-va --render` of the same factory
# performance (render_compare), and Ardour must have said nothing of the plugin's reports, which
# it passes on to the plugin's editor while the pattern plays.
#
# Usage: ardour_render_test.sh LV2_PATH KELO_VA RENDER_COMPARE PERFORMANCE.kva WORK_DIR
set -uo pipefail

bundles=$1
program=$2
compare=$3
performance=$4
work=$5
here=$(cd "$(dirname "$0")" && pwd)
lua=${KELO_ARDOUR_LUA:-ardour7-lua}
manifest=$bundles/kelo-va.lv2/manifest.ttl
rate=48000
loops=2  # as `--render` plays by default
started=$SECONDS

rm -rf "$work"
mkdir -p "$work/config/ardour7/export" "$work/home" "$work/export"
log=$work/ardour.log
: >"$log"

fail() {
    echo "FAIL: $*"
    echo "--- Ardour's output, all attempts ($log):"
    grep -v 'patch:Set for' "$log"
    echo "--- (Ardour's warnings of patch:Set messages left out:" \
        "$(grep -c 'patch:Set for' "$log") lines)"
    exit 1
}

command -v "$lua" >/dev/null || fail "$lua not found: scripts/setup.sh installs Debian's ardour"
[[ -f $manifest ]] || fail "no LV2 bundle at $bundles"

# What to play, from the performance and the bundle's own description: the plugin's URI, the
# preset's URI by the performance's name, the tempo and the pattern's length in steps.
name=$(sed -n 's/^NAME "\(.*\)"$/\1/p' "$performance")
tempo=$(sed -n 's/^TEMPO \([0-9.]*\)$/\1/p' "$performance")
steps=$(sed -n 's/^LENGTH \([0-9]*\)$/\1/p' "$performance")
plugin=$(awk '/^<[^>]*>$/ { subject = $1 }
    /a lv2:Plugin/ { gsub(/[<>]/, "", subject); print subject; exit }' "$manifest")
preset=$(awk -v label="rdfs:label \"$name\" ;" '/^<[^>]*>$/ { subject = $1 }
    index($0, label) { gsub(/[<>]/, "", subject); print subject; exit }' "$manifest")
[[ -n $name && -n $tempo && -n $steps ]] || fail "$performance has no name, tempo or length"
[[ -n $plugin && -n $preset ]] || fail "no plugin or no preset named '$name' in $manifest"
# Two passes of the pattern, to the frame as `--render` counts them (a step is a sixteenth note).
frames=$(awk -v r=$rate -v t="$tempo" -v s="$steps" -v l=$loops \
    'BEGIN { f = r * 15 / t * s * l; n = int(f); if (n < f) n++; print n }')
echo "performance '$name' at $tempo bpm, $steps steps: plugin $plugin, preset $preset," \
    "$frames frames"

# Ardour finds export formats and presets in its configuration folder. The test's own format is
# Ardour's stock 32-bit float one, renamed and given its own id, written as plain WAV without a
# broadcast chunk; the preset (known by its id) names it.
stock_format=/usr/share/ardour7/export/"BWAV 32float Export.format"
[[ -f $stock_format ]] || fail "no $stock_format: scripts/setup.sh installs Debian's ardour"
sed -e 's/name="BWAV 32float Export" id="[^"]*"/name="Kelo VA test: float WAV" id="78f8462f-7e04-491f-846d-a26a3cdb496a"/' \
    -e 's/name="BWF"/name="WAV"/' \
    -e 's/"broadcast-info" value="true"/"broadcast-info" value="false"/' \
    "$stock_format" >"$work/config/ardour7/export/kelo-test-float.format"
grep -q 'id="78f8462f-7e04-491f-846d-a26a3cdb496a"' "$work/config/ardour7/export/kelo-test-float.format" ||
    fail "Ardour's stock float format is not as expected: $stock_format"
cp "$here/export/kelo-test-float.preset" "$work/config/ardour7/export/"
export_preset=ec8aa984-63c5-4979-9397-38f2fd5e9cdb  # export/kelo-test-float.preset
ardour_env=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config" LV2_PATH="$bundles")

# Runs one of the Lua scripts in ardour7-lua; done when the script printed its closing line.
# Ardour 7.3's headless tool now and then dies of heap corruption after its work is done, while
# it shuts down, with or without this plugin in the session: the closing line, printed before
# the session closes, tells that apart. A run that died of a signal before it is tried again, at
# most three times; a script's own error and a hang (120 s) are failures at once.
run_ardour() {
    local done_line=$1 prepare=$2
    shift 2
    local attempt status output
    for attempt in 1 2 3; do
        $prepare
        output=$work/attempt.log
        timeout -k 10 120 "${ardour_env[@]}" "$lua" "$@" >"$output" 2>&1
        status=$?
        {
            echo "=== $lua ${*##*/} (attempt $attempt, exit status $status)"
            cat "$output"
        } >>"$log"
        if grep -q "^kelo-ardour: $done_line" "$output"; then
            ((status == 0)) || echo "note: $lua exited with status $status after its work was done"
            return 0
        fi
        grep -q '^Error: ' "$output" && fail "$lua ${*##*/}: the script failed"
        ((status == 124 || status == 137)) && fail "$lua hung (killed after 120 s)"
        ((status > 128)) || fail "$lua ${*##*/}: the script failed (exit status $status)"
        echo "note: $lua died (exit status $status) before it was done; trying again"
    done
    fail "$lua died three times"
}

session=$work/session
clear_session() { rm -rf "$session"; }
clear_export() { rm -rf "$work/export" && mkdir -p "$work/export"; }

run_ardour saved clear_session "$here/make_session.lua" "$session" kelo "$plugin" "$preset" "$tempo"
run_ardour exported clear_export "$here/export_session.lua" "$session" kelo \
    "$export_preset" "$work/export" "$frames" "$name"
grep '^kelo-ardour:' "$log"

# Ardour 7 knows a plugin's properties only when it may write them (patch:writable): of a patch:Set
# of any other it warns on its standard error, once a message, many times a second while a pattern
# plays. The plugin's reports must pass it without a word.
warned=$(grep -c -e 'patch:Set for' -e 'LV2<[^>]*>: property' "$log")
((warned == 0)) || fail "Ardour warned $warned times of the plugin's reports"

shopt -s nullglob
exported=("$work/export/"*.wav)
((${#exported[@]} == 1)) || fail "the export left ${#exported[@]} WAV files in $work/export"

"$program" --render "$performance" "$work/reference.wav" >>"$log" 2>&1 ||
    fail "kelo-va --render failed"

echo "measured (Ardour's export against kelo-va --render):"
"$compare" "${exported[0]}" "$work/reference.wav" "$frames" || fail "the export differs"
echo "passed in $((SECONDS - started)) s"

#!/usr/bin/env bash
# Runs a whole test program with a home and a working folder of its own and fails when anything
# appears in either: the tests write only into folders they made.
#   writes_only_own_folders.sh TEST_PROGRAM
set -euo pipefail
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/work"
(cd "$scratch/work" &&
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$scratch/home" "$program" >"$scratch/log" 2>&1) || {
    tail -n 40 "$scratch/log"
    echo "FAILED: the test program failed" >&2
    exit 1
}
left=$(cd "$scratch" && find home work -mindepth 1 | LC_ALL=C sort)
if [[ -n $left ]]; then
    echo "FAILED: the tests wrote into the user's folders:" >&2
    echo "$left" >&2
    exit 1
fi

#!/usr/bin/env bash
# The house's arrows run one way: every room includes only itself and rooms on lower levels. A
# room is a top-level folder, or a folder of app/; the levels are below. Fails, naming the file
# and the include, when a room reaches up or sideways.
#   rooms.sh SOURCE_FOLDER
set -euo pipefail
root=${1:?usage: rooms.sh SOURCE_FOLDER}
cd "$root"

declare -A level=(
    [rt]=0 [audio]=1 [formats]=2 [midi]=2 [host]=3 [panel]=3
    [instrument]=4 [cli]=4 [plugin]=5 [editor]=6 [lv2]=7 [clap]=7 [vst3]=7
    [app/core]=10 [app/files]=11 [app/controls]=12 [app/midi]=13 [app/keeping]=14
    [app/jack]=15 [app/export]=15 [app/shell]=16
)

room_of() {
    local path=$1
    case $path in
        app/*/*) echo "${path%%/*}/$(cut -d/ -f2 <<<"$path")" ;;
        */*) echo "${path%%/*}" ;;
        *) echo "" ;;
    esac
}

failures=0
while IFS= read -r file; do
    from=$(room_of "$file")
    while IFS= read -r included; do
        to=$(room_of "$included")
        [[ -n $to && $to != "$from" ]] || continue
        if [[ -z ${level[$to]:-} ]]; then
            echo "$file includes $included, in no room" >&2
            failures=$((failures + 1))
        elif ((level[$to] >= level[$from])); then
            echo "$file ($from) includes $included ($to), which is not below it" >&2
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
    \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | while IFS= read -r path; do
    room=$(room_of "$path")
    [[ -n $room && -n ${level[$room]:-} ]] && echo "$path"
done)

if ((failures > 0)); then
    echo "FAILED: $failures includes against the house's order" >&2
    exit 1
fi
echo "every include keeps to the house's order"

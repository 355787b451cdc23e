#!/usr/bin/env bash
# Sets everything up and runs the test suite three times: the whole of it in an optimised build,
# then under AddressSanitizer and UndefinedBehaviorSanitizer (all but the tests on a virtual
# display) and under ThreadSanitizer (the test programs in which more than one thread runs); then
# fuzzes every reader of outside data. A failure anywhere fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

run_suite() {
    local name=$1
    shift
    local dir="$root/build/$name"
    local started=$SECONDS
    echo "== $name build"
    cmake -S "$root" -B "$dir" -DKELO_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    local built=$SECONDS
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    echo "== $name: built in $((built - started)) s, tested in $((SECONDS - built)) s"
}

# The release tree and the one-command install's own tree (its test builds one) compile the same
# sources with the same flags: a compiler cache of this checkout's own hands the second tree the
# first one's objects.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_DIR=$root/build/ccache
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The benchmarks are built so that they keep building, not run: they skip the optimised link that
# measuring needs.
run_suite release -DCMAKE_BUILD_TYPE=Release -DKELO_BENCHMARKS=ON -DKELO_BENCHMARK_LTO=OFF \
    "${launcher[@]}"
# The sanitizer trees optimise less and keep line tables only, which compiles far quicker; every
# report still names its file and line.
checked=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
# The tests that drive the program and the plugins' editors on a virtual display run in the
# optimised tree and under the race detector, where the program's threads meet; the address
# sanitizer's tree runs everything else (the program's parts, the plugins in their test hosts).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite sanitize "${checked[@]}" -DKELO_SANITIZE=ON -DKELO_E2E_TESTS=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
    run_suite tsan "${checked[@]}" -DKELO_TSAN=ON

# Every reader of outside data has a fuzz target: fuzz them all, sharing a bounded time.
echo "== fuzzing the readers of outside data"
fuzz="$root/build/fuzz"
CXX=clang++ cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELO_FUZZ=ON >/dev/null
cmake --build "$fuzz" -j "$jobs"
mapfile -t targets < <(grep -v '^$' "$fuzz/fuzz_targets.txt")
total=${KELO_FUZZ_SECONDS:-180}
each=$(( total / ${#targets[@]} ))
(( each >= 10 )) || each=10
# Each target has the same time whether they run one after another or side by side, one per core;
# side by side the whole takes its share of the wall clock only.
fuzz_target() {
    local target=$1 corpus="$fuzz/corpus/$1"
    mkdir -p "$corpus"
    cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
    if ! "$fuzz/$target" -max_total_time="$each" -rss_limit_mb=2048 -max_len=65536 "$corpus" \
        2>"$fuzz/$target.log"; then
        echo "-- $target found a fault:"
        tail -n 40 "$fuzz/$target.log"
        return 1
    fi
    echo "-- $target for $each s: $(tail -n 1 "$fuzz/$target.log")"
}
export -f fuzz_target
export root fuzz each
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I {} bash -c 'fuzz_target "$1"' _ {}
echo "== all done in $SECONDS s"

#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/: the command line, paths and URIs from outside, playlist
# addresses, one entry's items, the playlist, a file's tags) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its own (build-fuzz),
# and runs each target for a while on a copy of its seeds from fuzz/corpus/<target>/, so
# that nothing is written into the repository. A crash, undefined behaviour, a leak or a broken check fails the run;
# the input that did it is kept in build-fuzz/findings/<target>/, and a target is rerun on
# it with `build-fuzz/fuzz/<target> FILE`.
#   scripts/fuzz.sh [seconds per target, default 300]
set -euo pipefail
source "$(dirname "$0")/common.sh"
seconds=${1:-300}
KORVEL_BUILD=${KORVEL_FUZZ_BUILD:-$KORVEL_ROOT/build-fuzz}
korvel_install $KORVEL_FUZZ_PACKAGES
# The compiler is chosen when the folder is first configured.
CXX=clang++-14 korvel_build -DKORVEL_FUZZ=ON

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$KORVEL_BUILD/fuzz-run
rm -rf "$work"
failed=()
for seeds in "$KORVEL_ROOT"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    corpus=$work/corpus/$target
    findings=$KORVEL_BUILD/findings/$target
    log=$work/$target.log
    mkdir -p "$corpus" "$findings"
    cp "$seeds"* "$corpus/"
    echo "== $target: ${seconds} s"
    if "$KORVEL_BUILD/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$findings/" \
        "$corpus" >"$log" 2>&1; then
        grep -E '^Done [0-9]+ runs' "$log" || true
    else
        tail -n 40 "$log"
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing failed: ${failed[*]} (inputs in $KORVEL_BUILD/findings/, logs in $work/)"
    exit 1
fi

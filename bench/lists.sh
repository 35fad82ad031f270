#!/usr/bin/env bash
# Endless play over playlists too large to play, on demand (not part of bench.sh or the
# tests): nested network lists (10000 lists of 10000 items from a local http server) and a
# local list of 250000 addresses (under 4 MiB), each for 75 seconds. Prints the resident
# memory above idle and the longest hold of the UI thread; the goals are 100 MB and 200 ms.
#   bench/lists.sh [BUILD_DIR] [SECONDS]     (default: build, 75)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-75}
cmake --build "$build" -j2 --target korvel_bench_lists >/dev/null
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
echo "| figure | median | min | max | unit | goal | met | runs | beside it, same run |"
echo "|---|---|---|---|---|---|---|---|---|"
for mode in nested long; do
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        "$build/bench/korvel_bench_lists" "$mode" "$seconds" 2>"$build/bench/lists_$mode.log" ||
        echo "| lists ($mode) | - | - | - | - | - | NO | 0 | failed, see $build/bench/lists_$mode.log |"
done

#!/usr/bin/env bash
# Korvel keeps nothing between runs: one run (start, add, play, quit) must leave the user's
# home, configuration, data, state and cache folders as empty as it found them, whether
# Korvel, Qt or libVLC would write there.
# Usage: no_trace_test.sh PROGRAM (no_trace_run)
set -uo pipefail
program=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/korvel-no-trace.XXXXXX")
trap 'rm -rf "$root"' EXIT
for d in home config data state cache; do
    mkdir "$root/$d"
done
unset QT_QPA_PLATFORM
HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
    XDG_STATE_HOME=$root/state XDG_CACHE_HOME=$root/cache "$program"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the run ended with status $status"; exit 1; }
left=$(cd "$root" && find home config data state cache -mindepth 1)
if [ -n "$left" ]; then
    echo "FAIL: the run left these behind:"
    echo "$left"
    exit 1
fi
echo "no trace: nothing written under the user's folders"

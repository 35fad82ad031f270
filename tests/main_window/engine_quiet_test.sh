#!/usr/bin/env bash
# The engine and the libraries it loads keep their chatter off the terminal; Korvel's own
# messages still reach it; KORVEL_ENGINE_LOG=1 brings the engine's log back.
# Usage: engine_quiet_test.sh PROGRAM (engine_quiet_run)
set -uo pipefail
program=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/korvel-engine-quiet.XXXXXX")
trap 'rm -rf "$root"' EXIT
# A private runtime folder, as every desktop session has (without one the graphics stack
# says so on every video).
mkdir -m 700 "$root/runtime"
export XDG_RUNTIME_DIR=$root/runtime
unset KORVEL_ENGINE_LOG
failed=0
fail()
{
    echo "FAIL: $*"
    failed=1
}
# What a run that ended badly said, the engine's chatter left out: a sanitizer's report or
# Korvel's own message tells why.
explain()
{
    grep -v -e '^vlc [a-z_0-9]*: ' -e '^fluidsynth: ' "$1" | tail -60
}
own='^korvel: engine_quiet_run failed: a failure of our own$'

"$program" 2>"$root/quiet.txt"
status=$?
if [ "$status" -ne 0 ]; then
    fail "the quiet run ended with status $status"
    explain "$root/quiet.txt"
fi
if grep -v -e "$own" "$root/quiet.txt" >"$root/chatter.txt"; then
    fail "standard error holds more than Korvel's own message:"
    head -20 "$root/chatter.txt"
fi
grep -q -e "$own" "$root/quiet.txt" || fail "Korvel's own message did not reach standard error"

KORVEL_ENGINE_LOG=1 "$program" 2>"$root/log.txt"
status=$?
if [ "$status" -ne 0 ]; then
    fail "the run with the engine's log ended with status $status"
    explain "$root/log.txt"
fi
grep -q '^vlc [a-z_0-9]*: ' "$root/log.txt" || fail "KORVEL_ENGINE_LOG=1 did not show the engine's log"
grep -q '^fluidsynth: ' "$root/log.txt" || fail "KORVEL_ENGINE_LOG=1 did not show the synthesiser's messages"
grep -q -e "$own" "$root/log.txt" || fail "Korvel's own message did not reach standard error"
[ "$failed" -eq 0 ] && echo "standard error: quiet by default, the engine's log on request"
exit "$failed"

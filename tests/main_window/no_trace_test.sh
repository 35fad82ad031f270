#!/usr/bin/env bash
# Korvel keeps nothing between runs: one run (start, add, play, quit) must leave the user's
# home, configuration, data, state and cache folders as empty as it found them, whether
# Korvel, Qt or libVLC would write there.
# Usage: no_trace_test.sh PROGRAM (no_trace_run)
set -uo pipefail
program=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/korvel-no-trace.XXXXXX")
server=
cleanup()
{
    [ -z "$server" ] || kill "$server" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
for d in home config data state cache runtime tmp; do
    mkdir "$root/$d"
done
chmod 0700 "$root/runtime"

# A sound server of its own, as every desktop session has, so that the sound really goes
# out the way it does for a user. Its folders are apart from the ones checked; the cookie
# file stands for the one a session already has (a client would make one where none is).
command -v pulseaudio >/dev/null || { echo "FAIL: pulseaudio is not installed"; exit 1; }
pulse=$root/pulse-server
mkdir -p "$pulse/home" "$pulse/runtime"
chmod 0700 "$pulse/runtime"
head -c 256 /dev/urandom >"$pulse/cookie"
HOME=$pulse/home XDG_CONFIG_HOME=$pulse/home XDG_RUNTIME_DIR=$pulse/runtime \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$pulse/runtime/native auth-anonymous=1" \
    -L module-null-sink 2>"$pulse/log" &
server=$!
for _ in $(seq 100); do
    [ -S "$pulse/runtime/native" ] && break
    sleep 0.1
done
[ -S "$pulse/runtime/native" ] || { echo "FAIL: the sound server did not start"; cat "$pulse/log"; exit 1; }

unset QT_QPA_PLATFORM
HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
    XDG_STATE_HOME=$root/state XDG_CACHE_HOME=$root/cache \
    XDG_RUNTIME_DIR=$root/runtime TMPDIR=$root/tmp \
    PULSE_SERVER=unix:$pulse/runtime/native PULSE_COOKIE=$pulse/cookie "$program"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the run ended with status $status"; exit 1; }
# The run-time folder too: the cover shown to the desktop goes with the program.
left=$(cd "$root" && find home config data state cache runtime -mindepth 1)
if [ -n "$left" ]; then
    echo "FAIL: the run left these behind:"
    echo "$left"
    exit 1
fi
echo "no trace: nothing written under the user's folders"

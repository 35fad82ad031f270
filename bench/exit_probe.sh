#!/usr/bin/env bash
# From closing the window to the process gone, with a file playing: Korvel is started on a
# file under an X server, a session bus and a sound server of its own, and once it plays the
# window is closed through its Quit command (MPRIS, as the desktop's own close would); the
# time until the process has ended is printed for each run, in milliseconds.
#   bench/exit_probe.sh KORVEL MEDIA [RUNS]
set -euo pipefail
if [ -z "${KORVEL_EXIT_PROBE_INSIDE:-}" ]; then
    export KORVEL_EXIT_PROBE_INSIDE=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
korvel=$1
media=$2
runs=${3:-5}
root=$(mktemp -d "${TMPDIR:-/tmp}/korvel-exit.XXXXXX")
mkdir -m 700 "$root/runtime"
export XDG_RUNTIME_DIR=$root/runtime HOME=$root
printf 'load-module module-native-protocol-unix\nload-module module-null-sink\n' >"$root/default.pa"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
    -F "$root/default.pa" &
pulse=$!
trap 'kill $pulse 2>/dev/null; rm -rf "$root"' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.05; done
for run in $(seq "$runs"); do
    "$korvel" "$media" >/dev/null 2>&1 &
    pid=$!
    # Playing: our stream or the engine's output is listed by the sound server.
    for _ in $(seq 200); do
        pactl list short sink-inputs 2>/dev/null | grep -q . && break
        sleep 0.05
    done
    sleep 1
    # The same call that asks nothing, for what the bus and dbus-send take by themselves.
    start=$(date +%s%N)
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.korvel \
        /org/mpris/MediaPlayer2 org.freedesktop.DBus.Peer.Ping >/dev/null
    ping=$((($(date +%s%N) - start) / 1000000))
    start=$(date +%s%N)
    dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.korvel \
        /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit
    wait "$pid" 2>/dev/null || true
    end=$(date +%s%N)
    echo "run $run: $(((end - start) / 1000000)) ms to the process gone (a call alone: $ping ms)"
done

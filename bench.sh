#!/usr/bin/env bash
# Installs what is missing, builds Korvel and its benchmarks, runs them all and prints one
# table (median, minimum and maximum of each figure). Needs root for the cold start (it
# drops the page cache) and a quiet machine: anything else running skews every figure.
#   ./bench.sh [RUNS]        RUNS per figure, at least 5 (default 7)
#   KORVEL_SOAK_MINUTES=M    length of the endless-play soak (default 5; 0 leaves it out)
#   KORVEL_PLAY_WINDOW=S     seconds of playback each CPU figure covers (default 8)
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
KORVEL_BUILD=${KORVEL_BENCH_BUILD:-$KORVEL_ROOT/build-bench}
# mpv (with its plain X11 output) is measured beside Korvel while it plays.
korvel_install $KORVEL_BUILD_PACKAGES $KORVEL_RUN_PACKAGES xvfb xauth pulseaudio pulseaudio-utils \
    ffmpeg mpv
korvel_build -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=ON >/dev/null
korvel_runtime_dir
runs=${1:-7}
b=$KORVEL_BUILD/bench

# Each figure on an X server of its own with no window manager. Raised priority keeps
# other work on the machine from landing in the figures (root only; ignored otherwise).
prio=()
[ "$(id -u)" -eq 0 ] && prio=(nice -n -20)
onx() { "${prio[@]}" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"; }

echo
echo "Korvel benchmarks, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs"
echo
echo "| figure | median | min | max | unit | goal | met | runs | beside it, same run |"
echo "|---|---|---|---|---|---|---|---|---|"
onx "$b/korvel_bench_start" "$b/korvel_bench_probed" "$b/korvel_bench_empty_window" "$runs" || true
onx "$b/korvel_bench_ui" "$runs" || true
onx "$b/bench_add_folder" "$runs" | grep -E '^\| ' | grep -vE '^\| figure|^\|---' || true
onx "$b/korvel_bench_gap" "$((runs + 1))" || true
onx "$b/korvel_bench_gap" join || true
onx "$b/korvel_bench_play" "$b/korvel_bench_probed" "$b/korvel_bench_bare_engine" "$runs" \
    2>/dev/null || true
# From closing the window to the process gone, with a file playing (goal 200 ms), beside the
# bus call alone that every figure of it includes.
media=$(mktemp -d "${TMPDIR:-/tmp}/korvel-bench-exit.XXXXXX")
ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=20" \
    -f lavfi -i "sine=frequency=440:duration=20" -c:v libx264 -c:a aac "$media/video.mp4"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=20" -c:a libmp3lame "$media/sound.mp3"
for kind in video sound; do
    file=$media/video.mp4
    what="640x360 H.264 video playing"
    if [ "$kind" = sound ]; then
        file=$media/sound.mp3
        what="MP3 playing"
    fi
    "${prio[@]}" "$KORVEL_ROOT/bench/exit_probe.sh" "$KORVEL_BUILD/korvel" "$file" "$runs" 2>/dev/null |
        awk -v what="$what" '
            /^run / { t[++n] = $3; p[n] = $(NF - 1) }
            function median(a, n,    i, j, x, s) {
                for (i = 1; i <= n; i++) s[i] = a[i]
                for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
                    if (s[j] < s[i]) { x = s[i]; s[i] = s[j]; s[j] = x }
                return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
            }
            END {
                if (n == 0) { printf "| closing the window to the process gone, %s | - | - | - | ms | 200 | NO | 0 | failed |\n", what; exit }
                min = max = t[1]
                for (i = 1; i <= n; i++) { if (t[i] < min) min = t[i]; if (t[i] > max) max = t[i] }
                m = median(t, n)
                printf "| closing the window to the process gone, %s | %.0f | %.0f | %.0f | ms | 200 | %s | %d | the same bus call asking nothing: median %.0f ms |\n",
                    what, m, min, max, (m <= 200 ? "yes" : "NO"), n, median(p, n)
            }'
done
rm -rf "$media"
soak=${KORVEL_SOAK_MINUTES:-5}
if [ "$soak" != 0 ]; then
    onx "$b/korvel_bench_soak" "$soak" 2>/dev/null || true
fi

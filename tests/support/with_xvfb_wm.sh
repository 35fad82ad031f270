#!/bin/sh
# Runs a test on a private X server with a window manager (openbox) on it, for what only a
# framed window shows: the frame is part of the window's outer size, and it comes after the
# window is first shown.
if [ "${1:-}" != "--under-xvfb" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --under-xvfb "$@"
fi
shift
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager has taken the screen once it names itself on the root window.
i=0
while [ $i -lt 200 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
    i=$((i + 1))
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc

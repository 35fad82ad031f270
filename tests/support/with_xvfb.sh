#!/bin/sh
# Runs a test on a private X server of its own, so that native windows (the embedded
# video, full screen) are real. Picks a free display number.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"

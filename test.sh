#!/usr/bin/env bash
# Installs what is missing, builds Korvel with its tests and runs every test headless.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
korvel_install $KORVEL_BUILD_PACKAGES $KORVEL_RUN_PACKAGES $KORVEL_TEST_PACKAGES
korvel_build -DKORVEL_BUILD_TESTS=ON
korvel_runtime_dir
unset DISPLAY WAYLAND_DISPLAY
cd "$KORVEL_BUILD"
ctest --output-on-failure -j2 "$@"

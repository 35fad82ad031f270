#!/usr/bin/env bash
# Builds Korvel and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of its own (build-asan) and runs every test there, headless. A memory error, a leak
# in our code or undefined behaviour fails the test that met it. Reports that come from
# third-party libraries are left out by the files in tests/sanitizers/.
#   scripts/sanitize.sh [ctest options...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
KORVEL_BUILD=${KORVEL_ASAN_BUILD:-$KORVEL_ROOT/build-asan}
korvel_install $KORVEL_BUILD_PACKAGES $KORVEL_RUN_PACKAGES $KORVEL_TEST_PACKAGES
korvel_build -DKORVEL_BUILD_TESTS=ON -DKORVEL_BUILD_BENCH=OFF -DKORVEL_SANITIZE=ON
korvel_runtime_dir
unset DISPLAY WAYLAND_DISPLAY
cd "$KORVEL_BUILD"
ctest --output-on-failure -j2 "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Korvel and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
korvel_install $KORVEL_BUILD_PACKAGES $KORVEL_RUN_PACKAGES
korvel_build -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF
korvel_runtime_dir
exec "$KORVEL_BUILD/korvel" "$@"

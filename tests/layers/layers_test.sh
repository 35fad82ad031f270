#!/usr/bin/env bash
# No layer includes a header of a layer above it: the libraries refuse a call that runs up,
# and this refuses the declarations (ports, types) that would tempt one.
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_DIR}
layers=(platform playback playlist media_input shell desktop main_window)
failed=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    for ((j = i + 1; j < ${#layers[@]}; j++)); do
        if hits=$(grep -rn "#include \"${layers[j]}/" "$src/${layers[i]}"); then
            echo "${layers[i]} reaches up into ${layers[j]}:"
            echo "$hits"
            failed=1
        fi
    done
done
exit $failed

# Shared by run.sh, test.sh and bench.sh: installs what is missing and builds Korvel.
# shellcheck shell=bash

KORVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KORVEL_BUILD=${KORVEL_BUILD:-$KORVEL_ROOT/build}

KORVEL_BUILD_PACKAGES="cmake g++ ninja-build pkg-config qt6-base-dev libvlc-dev libpulse-dev libxcb1-dev librsvg2-bin
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev"
KORVEL_RUN_PACKAGES="libqt6widgets6 libqt6dbus6 libqt6network6 libpulse0 libavformat59 libavcodec59 libswresample4 libavutil57
    qt6-qpa-plugins libvlc5 libvlc-bin vlc-plugin-base
    vlc-plugin-video-output vlc-plugin-fluidsynth timgm6mb-soundfont fonts-ipafont-gothic fonts-dejavu-core
    qt6-translations-l10n ca-certificates"
KORVEL_TEST_PACKAGES="libgtest-dev xvfb xauth dbus openbox x11-utils ffmpeg pulseaudio pulseaudio-utils desktop-file-utils openssl
    appstream shared-mime-info"
# scripts/fuzz.sh: clang and its libFuzzer and sanitizer runtimes; Qt's core library only.
KORVEL_FUZZ_PACKAGES="cmake ninja-build clang-14 libclang-rt-14-dev qt6-base-dev"
# package.sh: the Debian tools, and what it needs to start the installed program.
KORVEL_PACKAGE_PACKAGES="dpkg-dev file lintian desktop-file-utils xvfb xauth dbus xdotool"

# korvel_install PACKAGE... : installs those not installed yet, quietly.
korvel_install()
{
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# korvel_build [cmake options...]
korvel_build()
{
    local generator=()
    [ -f "$KORVEL_BUILD/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$KORVEL_ROOT" -B "$KORVEL_BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "$@" >/dev/null
    cmake --build "$KORVEL_BUILD" -j"$(nproc)"
}

# A private runtime folder: without one VLC warns about Wayland for every video.
korvel_runtime_dir()
{
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
        XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/korvel-runtime.XXXXXX")
        chmod 0700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}

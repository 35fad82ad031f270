#!/usr/bin/env bash
# Builds the Debian package korvel_<version>_amd64.deb with CPack, checks it with lintian,
# installs it with apt-get, starts the installed korvel on a private X server until its
# window is up, and removes the package again. The package is left in this folder.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
korvel_install $KORVEL_BUILD_PACKAGES $KORVEL_PACKAGE_PACKAGES

# Debian's compiler and linker flags, every hardening feature included.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
KORVEL_BUILD=$KORVEL_ROOT/build-package
korvel_build -DCMAKE_INSTALL_PREFIX=/usr -DKORVEL_DEBIAN_PACKAGE=ON -DKORVEL_BUILD_TESTS=OFF \
    -DKORVEL_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" "-DCMAKE_MODULE_LINKER_FLAGS=$(flags LDFLAGS)"
rm -rf "$KORVEL_BUILD/package"
(cd "$KORVEL_BUILD" && cpack -G DEB >/dev/null)
cd "$KORVEL_ROOT"
rm -f korvel_*.deb
mv "$KORVEL_BUILD"/package/korvel_*_amd64.deb .
deb=$(echo korvel_*_amd64.deb)
echo "Built $deb"

echo "lintian:"
lintian --fail-on error "$deb"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null || {
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
}
trap '"${sudo[@]}" apt-get remove -y -qq korvel >/dev/null' EXIT
echo "Installed $deb"
# Where a desktop's menu finds the program and its icon.
for f in /usr/bin/korvel /usr/share/applications/org.korvel.Korvel.desktop \
    /usr/share/icons/hicolor/48x48/apps/org.korvel.Korvel.png \
    /usr/share/icons/hicolor/scalable/apps/org.korvel.Korvel.svg \
    /usr/share/metainfo/org.korvel.Korvel.metainfo.xml /usr/share/man/man1/korvel.1.gz; do
    [ -f "$f" ] || { echo "$f is missing after installing"; exit 1; }
done
desktop-file-validate /usr/share/applications/org.korvel.Korvel.desktop

# The installed program, on a private X server and a private session bus so that a Korvel
# already running on this desktop is neither reached nor disturbed.
korvel_runtime_dir
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- bash -c '
    /usr/bin/korvel &
    pid=$!
    for _ in $(seq 100); do
        if xdotool search --onlyvisible --name "^Korvel" >/dev/null 2>&1; then
            echo "The installed korvel opened its window."
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            exit 0
        fi
        kill -0 "$pid" 2>/dev/null || { echo "korvel ended before its window came up"; exit 1; }
        sleep 0.2
    done
    echo "No Korvel window within 20 seconds"
    kill "$pid"
    exit 1
'
"${sudo[@]}" apt-get remove -y -qq korvel >/dev/null
trap - EXIT
[ ! -e /usr/bin/korvel ] || { echo "/usr/bin/korvel is still there after removal"; exit 1; }
echo "Removed korvel again."

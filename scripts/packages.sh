# The Debian packages the project needs, by purpose. Sourced by the other scripts. Each is named
# for what the build, the program or the tests use of it directly, not left to another package's
# recommendations (install_missing skips those).
# pkgconf: pkg-config. libsdl2-dev: SDL.h (the player calls SDL itself, not only SDL_mixer).
BUILD_PACKAGES="cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libsdl2-mixer-dev libsdl2-dev libasound2-dev libx11-dev libcurl4-openssl-dev libsqlite3-dev"
# espeak-ng and sox make the clip library; sqlite3 the empty vexo.mdb; libasound2-plugins routes
# ALSA's default device to a sound server.
RUN_PACKAGES="xdg-utils fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei espeak-ng sox
  libasound2-plugins sqlite3"
# libgtest-dev: GoogleTest's headers, libraries and CMake files (the package googletest holds
# only its sources). xvfb: Xvfb, xvfb-run (which needs xauth). x11-utils: xprop, xwininfo.
# dbus-daemon: dbus-daemon, dbus-run-session. pulseaudio-utils: pactl. libfaketime: the
# preloaded library (the faketime command is not used).
TEST_PACKAGES="libgtest-dev xvfb xauth xdotool x11-utils wmctrl openbox trayer dbus-daemon
  pulseaudio pulseaudio-utils python3 python3-dbus python3-gi libfaketime"
# An https web time address is checked against these.
RUN_PACKAGES="$RUN_PACKAGES ca-certificates"
# bench/ only: the callgrind count of the reply path.
BENCH_PACKAGES="valgrind python3"
# scripts/screenshots.sh only, with the test packages: import (ImageMagick).
SCREENSHOT_PACKAGES="imagemagick"
# Qt's own texts (message box buttons, file dialogs) in Chinese.
RUN_PACKAGES="$RUN_PACKAGES qt6-translations-l10n"
# Tests that read the program's windows through the accessibility bus: at-spi-bus-launcher, and
# the Python module pyatspi.
TEST_PACKAGES="$TEST_PACKAGES at-spi2-core python3-pyatspi"
# Installs whatever of the given packages is missing (apt-get update first, once).
install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The Debian packages the project needs, by purpose. Sourced by the other scripts.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libsdl2-mixer-dev libasound2-dev libx11-dev libcurl4-openssl-dev libsqlite3-dev"
RUN_PACKAGES="xdg-utils fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei espeak-ng sox
  libasound2-plugins sqlite3"
TEST_PACKAGES="googletest xvfb xauth xdotool x11-utils wmctrl openbox trayer dbus dbus-x11
  pulseaudio pulseaudio-utils alsa-utils python3 python3-dbus python3-gi libfaketime
  at-spi2-core python3-pyatspi"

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

#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite libgl-dev
  qt6-pdf-dev
  libsqlite3-dev libtinyxml2-dev libxcb1-dev libxcb-xtest0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libquantlib0-dev
  dbus dbus-daemon
  xvfb openbox
  locales
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal point is a comma, for the tests that read and write
# numbers under it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

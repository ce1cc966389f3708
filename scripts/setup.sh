#!/usr/bin/env bash
# Installs the Debian packages the build and tests need; touches apt only when something is missing.
# Packages named as arguments are installed too (scripts/fuzz.sh passes its own).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache mold
  qt6-base-dev libgl-dev qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev
  libproj-dev proj-data libasound2-dev libsdl2-dev libeigen3-dev libfftw3-dev zlib1g-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth python3-xlib imagemagick poppler-utils
  qt6-image-formats-plugins ffmpeg libtiff-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

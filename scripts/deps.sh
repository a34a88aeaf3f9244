#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent; quiet when all is there.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  libpugixml-dev libcurl4-openssl-dev libcjson-dev zlib1g-dev libssl-dev
  libcairo2-dev libpango1.0-dev libpangocairo-1.0-0 libfontconfig-dev libfreetype-dev
  libpixman-1-dev libjpeg-dev libpng-dev libgif-dev
  libx11-dev libxext-dev libxtst-dev libxrender-dev libxfixes-dev libxcursor-dev
  fonts-wqy-microhei fonts-dejavu-core
  libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl openssl xvfb x11-apps xclip xdotool imagemagick openbox
  clang libclang-rt-14-dev
  poppler-utils
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

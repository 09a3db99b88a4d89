#!/usr/bin/env bash
# Installs every package needed to build and test Kelvanor on Debian 12.
# Runs as root; packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev libstb-dev zlib1g-dev libexpat1-dev libminizip-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xdotool openbox imagemagick x11-utils time
  clang clang-format libclang-rt-14-dev
  desktop-file-utils man-db groff-base dpkg-dev file
  chromium chromium-driver python3-selenium poppler-utils
)

# --windows: what the Windows build needs besides (scripts/build-windows.sh).
if [ "${1:-}" = "--windows" ]; then
  packages+=(mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis
    xclip)  # the desktop program's end-to-end test
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# zlib's unzip library has no mingw-w64 package in Debian: built from its source.
if [ "${1:-}" = "--windows" ]; then
  "$(dirname "$0")/install-minizip-mingw.sh"
fi

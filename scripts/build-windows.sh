#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 into build-windows/, and
# leaves in build-windows/dist/ the two programs, a zip of them and the
# installer.
# Usage: scripts/build-windows.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/as-root.sh
as_root scripts/install-deps.sh --windows
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DSTB_INCLUDE_DIR=/usr/include/stb "$@" >/dev/null
cmake --build build-windows --target all dist

#!/usr/bin/env bash
# Installs what the build needs and builds Kelvanor, optimised, into build/.
# Arguments are passed on to CMake (scripts/test.sh adds -DKELVANOR_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/as-root.sh
as_root scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build

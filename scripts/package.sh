#!/usr/bin/env bash
# Builds the .deb package into build/. Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
(cd build && cpack -G DEB >/dev/null)
ls build/kelvanor_*.deb

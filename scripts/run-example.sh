#!/usr/bin/env bash
# Builds Kelvanor and prints the parts list of the bundled example model.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
build/cli/kelvanor-cli --library examples/library examples/models/lighthouse.ldr

#!/usr/bin/env bash
# Builds the .deb, installs it with apt, runs the installed kelvanor-cli from
# PATH, and removes the package again. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/as-root.sh
deb=$(scripts/package.sh | tail -n 1)
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
trap 'as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kelvanor >/dev/null' EXIT
command -v kelvanor-cli
kelvanor-cli --version
kelvanor-cli --library examples/library examples/models/lighthouse.mpd | grep 'Total parts: 23'
dpkg -s kelvanor | grep -E '^(Version|Depends):'

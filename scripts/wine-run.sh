#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix: made on
# first use, its server kept running, no crash dialog, no Mono or Gecko
# prompts, UTF-8 arguments. The build's tests run through it.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=${KELVANOR_WINEPREFIX:-/tmp/kelvanor-wine}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' LC_ALL=C.UTF-8
if [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
      mkdir -p "$WINEPREFIX"
      wine wineboot -i >/dev/null 2>&1 || true
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      touch "$WINEPREFIX/.kelvanor-ready"
    fi
  ) 9>"/tmp/kelvanor-wine.lock"
fi
wineserver -p 2>/dev/null || true  # kept running between programs: each starts in milliseconds
exec wine "$@"

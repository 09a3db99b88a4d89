#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix: made on
# first use, its server kept running, no crash dialog, no Mono or Gecko
# prompts, UTF-8 arguments. The build's tests run through it.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=${KELVANOR_WINEPREFIX:-/tmp/kelvanor-wine}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' LC_ALL=C.UTF-8

# Runs a command with none of our open files: Wine's server and services
# outlive it, and a test runner waits until no one holds its output.
detached() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
    done
    exec "$@" </dev/null >/dev/null 2>&1
  ) || true
}

if [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
      mkdir -p "$WINEPREFIX"
      detached wineserver -p
      detached wine wineboot -i
      detached wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
      touch "$WINEPREFIX/.kelvanor-ready"
    fi
  ) 9>"/tmp/kelvanor-wine.lock"
fi
# Kept running between programs, so that each starts in milliseconds.
detached wineserver -p
exec wine "$@"

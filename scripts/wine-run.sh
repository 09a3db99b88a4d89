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
  )
}

# A Wine program that finds a server not yet booted boots it, and the
# services it starts then keep that program's output open for good: the
# caller waits forever. So the server is started and booted here, detached,
# whenever it is not running (status 0 from "wineserver -p": just started).
# It is kept running between programs, so that each starts in milliseconds.
(
  flock 9
  mkdir -p "$WINEPREFIX"
  status=0
  detached wineserver -p || status=$?
  if [ "$status" -eq 0 ] || [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
    detached wine wineboot -i || true
  fi
  if [ ! -f "$WINEPREFIX/.kelvanor-ready" ]; then
    detached wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || true
    touch "$WINEPREFIX/.kelvanor-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"

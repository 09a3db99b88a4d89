#!/usr/bin/env bash
# Times the desktop program on W1 under Xvfb: from its start until the save
# dialog appears (the scan done), median of 5 runs, against kelvanor-cli's
# whole run. Usage: bench/desktop_timing.sh KELVANOR WORK_FOLDER CLI_SECONDS
set -euo pipefail
kelvanor=$1 work=$2 cli_time=$3
tmp=$(mktemp -d)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")" XDG_CONFIG_HOME="$tmp" XDG_RUNTIME_DIR="$tmp"
printf '[LDraw]\nBaseDirectory=%s\n' "$work/lib" > "$tmp/ldraw.ini"

times=()
for _ in 1 2 3 4 5; do
  start=$EPOCHREALTIME
  "$kelvanor" "$work/w1/model.ldr" 2>>"$tmp/stderr" &
  pid=$!
  dialog=
  for _ in $(seq 6000); do
    dialog=$(xdotool search --onlyvisible --name "^Save Parts List As" 2>/dev/null | head -n 1) && [ -n "$dialog" ] && break
    sleep 0.01
  done
  stop=$EPOCHREALTIME
  # Cancel the dialog; the window may still be settling, so try until it ends.
  while kill -0 "$pid" 2>/dev/null; do
    xdotool key --window "$dialog" Escape 2>/dev/null || true
    sleep 0.05
  done
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || echo "kelvanor ended with status $status" >&2
  times+=("$(awk "BEGIN{printf \"%.3f\", $stop - $start}")")
done
cat "$tmp/stderr" >&2
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "| desktop W1, start to save dialog | ${median} s | kelvanor-cli ${cli_time} s | $(awk "BEGIN{printf \"%.2f\", $median/$cli_time}") | |"

#!/usr/bin/env bash
# Times the desktop program on W1 under Xvfb: from its start until the save
# dialog appears (the scan done), against kelvanor-cli's whole run, the two
# taking turns; medians of 7 runs.
# Usage: bench/desktop_timing.sh KELVANOR KELVANOR_CLI WORK_FOLDER
# The dialog is noticed from the X server's map events, so that nothing
# polls (and takes processor time from the program) while it runs.
set -euo pipefail
kelvanor=$1 cli=$2 work=$3
runs=7
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  pkill -f "xev -root -event substructure -display ${DISPLAY:-none}" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")" XDG_CONFIG_HOME="$tmp" XDG_RUNTIME_DIR="$tmp"
printf '[LDraw]\nBaseDirectory=%s\n' "$work/lib" > "$tmp/ldraw.ini"

times=() cli_times=()
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  "$cli" -q -o "$tmp/report.txt" -L "$work/lib" "$work/w1/model.ldr"
  cli_times+=("$(awk "BEGIN{printf \"%.4f\", $EPOCHREALTIME - $start}")")
  coproc EVENTS { exec stdbuf -oL xev -root -event substructure -display "$DISPLAY"; }
  sleep 0.3  # xev is listening
  start=$EPOCHREALTIME
  "$kelvanor" "$work/w1/model.ldr" 2>>"$tmp/stderr" &
  pid=$!
  dialog= maps=0
  while IFS= read -r line <&"${EVENTS[0]}"; do
    [[ $line == MapNotify* ]] || continue
    # The dialog appeared when its event came, not once its name is known.
    mapped=$EPOCHREALTIME
    IFS= read -r line <&"${EVENTS[0]}"
    # The first window mapped is the progress window: asking its name would
    # start a process while the scan runs.
    (( ++maps > 1 )) || continue
    window=$(grep -o 'window 0x[0-9a-f]*' <<<"$line" | tail -n 1 | cut -d' ' -f2)
    if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "Save Parts List As..." ]; then
      dialog=$window
      break
    fi
  done
  stop=$mapped
  kill "$EVENTS_PID" 2>/dev/null || true
  wait "$EVENTS_PID" 2>/dev/null || true
  # Cancel the dialog; the window may still be settling, so try until it ends.
  while kill -0 "$pid" 2>/dev/null; do
    xdotool key --window "$dialog" Escape 2>/dev/null || true
    sleep 0.05
  done
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || echo "kelvanor ended with status $status" >&2
  times+=("$(awk "BEGIN{printf \"%.4f\", $stop - $start}")")
done
cat "$tmp/stderr" >&2
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
desktop=$(printf '%s\n' "${times[@]}" | median)
cli_time=$(printf '%s\n' "${cli_times[@]}" | median)
echo "| desktop W1, start to save dialog (median of $runs) | ${desktop} s | kelvanor-cli ${cli_time} s | $(awk "BEGIN{printf \"%.2f\", $desktop/$cli_time}") | |"

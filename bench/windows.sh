#!/usr/bin/env bash
# Times kelvanor-cli.exe under Wine on W1 against the Windows build of the
# plain read (the same calls, the same bytes), the two taking turns, with the
# Linux build's two figures beside. Needs build-windows/ (scripts/build-windows.sh)
# and the workloads of bench/run.sh. Usage: bench/windows.sh [WORK_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/kelvanor-bench}
runs=${RUNS:-7}
cmake --build build --target kelvanor-cli plain_read >/dev/null
cmake --build build-windows --target kelvanor-cli plain_read >/dev/null
[ -f "$work/w1/model.ldr" ] || { echo "no workloads in $work: run bench/run.sh first" >&2; exit 1; }
find "$work/lib/parts" -type f > "$work/parts.txt"
sed 's|^|Z:|' "$work/parts.txt" > "$work/parts-windows.txt"
wine=(scripts/wine-run.sh)
"${wine[@]}" build-windows/bench/plain_read.exe "Z:$work/w1/model.ldr" "$work/parts-windows.txt" >/dev/null  # the prefix ready

seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  awk "BEGIN{printf \"%.4f\n\", $EPOCHREALTIME - $start}"
}
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
declare -a cli_w plain_w cli_l plain_l
for _ in $(seq "$runs"); do
  cli_w+=("$(seconds "${wine[@]}" build-windows/cli/kelvanor-cli.exe -q -o "Z:$work/report-windows.txt" -L "Z:$work/lib" "Z:$work/w1/model.ldr")")
  plain_w+=("$(seconds "${wine[@]}" build-windows/bench/plain_read.exe "Z:$work/w1/model.ldr" "$work/parts-windows.txt")")
  cli_l+=("$(seconds build/cli/kelvanor-cli -q -o "$work/report.txt" -L "$work/lib" "$work/w1/model.ldr")")
  plain_l+=("$(seconds build/bench/plain_read "$work/w1/model.ldr" "$work/parts.txt")")
done
cw=$(printf '%s\n' "${cli_w[@]}" | median) pw=$(printf '%s\n' "${plain_w[@]}" | median)
cl=$(printf '%s\n' "${cli_l[@]}" | median) pl=$(printf '%s\n' "${plain_l[@]}" | median)
echo "| W1 (median of $runs) | kelvanor-cli | plain read | ratio |"
echo "|---|---|---|---|"
echo "| Windows build under Wine | $cw s | $pw s | $(awk "BEGIN{printf \"%.2f\", $cw/$pw}") |"
echo "| Linux build | $cl s | $pl s | $(awk "BEGIN{printf \"%.2f\", $cl/$pl}") |"

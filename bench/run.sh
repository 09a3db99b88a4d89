#!/usr/bin/env bash
# Measures kelvanor-cli on the generated workloads against a plain read of the
# same bytes, and prints a table. Usage: bench/run.sh [WORK_FOLDER] [--desktop]
#   WORK_FOLDER  where the workloads are made (default /tmp/kelvanor-bench);
#                they are made once and kept.
#   --desktop    also times the desktop program on W1 under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/kelvanor-bench}
desktop=${2:-}
build=build
runs=5
cmake --build "$build" --target kelvanor-cli make_workloads plain_read >/dev/null
[ -f "$work/w3/model-10m.ldr" ] || "$build/bench/make_workloads" "$work"
find "$work/lib/parts" -type f > "$work/parts.txt"
export SOURCE_DATE_EPOCH=1733933109

# Median seconds and the largest peak memory (KiB) over $runs runs of a command.
measure() {
  local times=() peak=0 line
  for _ in $(seq "$runs"); do
    local start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    local stop=$EPOCHREALTIME
    times+=("$(awk "BEGIN{printf \"%.3f\", $stop - $start}")")
    line=$(tail -n 1 "$work/time.txt")
    [ "$line" -gt "$peak" ] && peak=$line
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")" "$peak"
}
cli=("$build/cli/kelvanor-cli" -q -L "$work/lib" -o "$work/report.txt")

read -r w1 w1_mem < <(measure "${cli[@]}" "$work/w1/model.ldr")
read -r plain _ < <(measure "$build/bench/plain_read" "$work/w1/model.ldr" "$work/parts.txt")
read -r w2 w2_mem < <(measure "${cli[@]}" "$work/w2/level00.ldr")
echo "| workload | kelvanor-cli (median of $runs) | plain read | ratio | peak memory |"
echo "|---|---|---|---|---|"
echo "| W1 flat, 1,000,000 references | ${w1} s | ${plain} s | $(awk "BEGIN{printf \"%.2f\", $w1/$plain}") | $((w1_mem / 1024)) MiB |"
echo "| W2 deep, 3,276,750 references | ${w2} s | | | $((w2_mem / 1024)) MiB |"
for size in 100k:100000 1m:1000000 10m:10000000; do
  read -r t m < <(measure "${cli[@]}" "$work/w3/model-${size%%:*}.ldr")
  echo "| W3 ${size%%:*} | ${t} s ($(awk "BEGIN{printf \"%.0f\", $t*1e9/${size#*:}}") ns per reference) | | | $((m / 1024)) MiB |"
done

if [ "$desktop" = "--desktop" ]; then
  cmake --build "$build" --target kelvanor >/dev/null
  bench/desktop_timing.sh "$build/ui/kelvanor" "$work" "$w1"
fi

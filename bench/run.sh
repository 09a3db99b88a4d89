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
runs=11
cmake --build "$build" --target kelvanor-cli make_workloads plain_read >/dev/null
[ -f "$work/w3/10m/model.ldr" ] || "$build/bench/make_workloads" "$work"
find "$work/lib/parts" -type f > "$work/parts.txt"
export SOURCE_DATE_EPOCH=1733933109

# Runs a command once: prints its seconds, then its peak memory (KiB) from
# a second run under /usr/bin/time (whose own start would count in the time).
run_once() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local stop=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  printf '%s %s\n' "$(awk "BEGIN{printf \"%.4f\", $stop - $start}")" "$(tail -n 1 "$work/time.txt")"
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

# Median seconds and the largest peak memory (KiB) over $runs runs.
measure() {
  local times=() peak=0 t m
  for _ in $(seq "$runs"); do
    read -r t m < <(run_once "$@")
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | median)" "$peak"
}
cli=("$build/cli/kelvanor-cli" -q -o "$work/report.txt" -L)  # then the library and the model

# W1 and the plain read take turns, so that a machine that speeds up or
# slows down during the runs affects both alike.
w1_times=() plain_times=() w1_mem=0
for _ in $(seq "$runs"); do
  read -r t m < <(run_once "${cli[@]}" "$work/lib" "$work/w1/model.ldr")
  w1_times+=("$t")
  [ "$m" -gt "$w1_mem" ] && w1_mem=$m
  read -r t _ < <(run_once "$build/bench/plain_read" "$work/w1/model.ldr" "$work/parts.txt")
  plain_times+=("$t")
done
w1=$(printf '%s\n' "${w1_times[@]}" | median)
plain=$(printf '%s\n' "${plain_times[@]}" | median)
read -r w2 w2_mem < <(measure "${cli[@]}" "$work/lib" "$work/w2/level00.ldr")
echo "| workload | kelvanor-cli (median of $runs) | plain read | ratio | peak memory |"
echo "|---|---|---|---|---|"
echo "| W1 flat, 1,000,000 references, 10,000 parts | ${w1} s | ${plain} s | $(awk "BEGIN{printf \"%.2f\", $w1/$plain}") | $((w1_mem / 1024)) MiB |"
echo "| W2 deep, 3,276,750 references | ${w2} s | | | $((w2_mem / 1024)) MiB |"
# W3: the time per reference, and the same without what every run costs
# whatever its model (start, threads, writing and syncing the report, exit),
# measured on a model without references.
printf '0 Empty Model\r\n' > "$work/empty.ldr"
read -r fixed _ < <(measure "${cli[@]}" "$work/lib" "$work/empty.ldr")
per_reference() { awk "BEGIN{printf \"%.0f ns per reference, %.0f without the %.1f ms of any run\", $1 * 1e9 / $2, ($1 - $fixed) * 1e9 / $2, $fixed * 1e3}"; }
# Processor time (user and system, all threads) per run: REPEATS runs under
# one /usr/bin/time, whose 10 ms steps are then small against the total.
cpu_time() {
  local repeats=$1
  shift
  /usr/bin/time -f "%U %S" -o "$work/time.txt" bash -c 'for _ in $(seq "$0"); do "$@" >/dev/null 2>&1; done' \
    "$repeats" "$@"
  awk -v n="$repeats" '{printf "%.6f", ($1 + $2) / n}' "$work/time.txt"
}
fixed_cpu=$(cpu_time 100 "${cli[@]}" "$work/lib" "$work/empty.ldr")
cpu_per_reference() {
  local cpu
  cpu=$(cpu_time "$1" "${cli[@]}" "$2" "$3")
  awk "BEGIN{printf \"processor time %.0f ns per reference without the %.1f ms of any run\", ($cpu - $fixed_cpu) * 1e9 / $4, $fixed_cpu * 1e3}"
}
read -r t m < <(measure "${cli[@]}" "$work/w3/100k/lib" "$work/w3/100k/model.ldr")
cpu=$(cpu_per_reference 50 "$work/w3/100k/lib" "$work/w3/100k/model.ldr" 100000)
echo "| W3 100,000 references, 1,000 parts | ${t} s ($(per_reference "$t" 100000); $cpu) | | | $((m / 1024)) MiB |"
cpu=$(cpu_per_reference 10 "$work/lib" "$work/w1/model.ldr" 1000000)
echo "| W3 1,000,000 references (W1) | ${w1} s ($(per_reference "$w1" 1000000); $cpu) | | | $((w1_mem / 1024)) MiB |"
read -r t m < <(measure "${cli[@]}" "$work/w3/10m/lib" "$work/w3/10m/model.ldr")
cpu=$(cpu_per_reference 2 "$work/w3/10m/lib" "$work/w3/10m/model.ldr" 10000000)
echo "| W3 10,000,000 references, 100,000 parts | ${t} s ($(per_reference "$t" 10000000); $cpu) | | | $((m / 1024)) MiB |"

if [ "$desktop" = "--desktop" ]; then
  cmake --build "$build" --target kelvanor >/dev/null
  bench/desktop_timing.sh "$build/ui/kelvanor" "$build/cli/kelvanor-cli" "$work"
fi

#!/usr/bin/env bash
# Measures kelvanor-cli on the generated workloads against a plain read of the
# same bytes, and prints a table. Usage: bench/run.sh [WORK_FOLDER] [--desktop]
#   WORK_FOLDER  where the workloads are made (default /tmp/kelvanor-bench);
#                they are made once and kept.
#   --desktop    also times the desktop program on W1 under Xvfb.
# RUNS (default 11) sets how many times each is run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/kelvanor-bench}
desktop=${2:-}
build=build
runs=${RUNS:-11}
cmake --build "$build" --target kelvanor-cli make_workloads plain_read >/dev/null
[ -f "$work/w4/model.ldr" ] || "$build/bench/make_workloads" "$work"
find "$work/lib/parts" -type f > "$work/parts.txt"
export SOURCE_DATE_EPOCH=1733933109

. bench/timing.sh

# Median seconds, the largest peak memory (KiB) and the fastest run's
# seconds over $runs runs.
measure() {
  local times=() peak=0 t m
  for _ in $(seq "$runs"); do
    read -r t m < <(run_once "$@")
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${times[@]}" | median)" "$peak" "$(printf '%s\n' "${times[@]}" | sort -n | head -n 1)"
}
cli=("$build/cli/kelvanor-cli" -q -o "$work/report.txt" -L)  # then the library and the model

# W1 and the plain read take turns, so that a machine that speeds up or
# slows down during the runs affects both alike.
# W1 is also written as the buying list (CSV), which counts by colour, and
# as the BrickLink wanted list, which also reads each part's keywords.
w1_times=() plain_times=() csv_times=() bricklink_times=() w1_mem=0 csv_mem=0 bricklink_mem=0
for _ in $(seq "$runs"); do
  read -r t m < <(run_once "${cli[@]}" "$work/lib" "$work/w1/model.ldr")
  w1_times+=("$t")
  [ "$m" -gt "$w1_mem" ] && w1_mem=$m
  read -r t _ < <(run_once "$build/bench/plain_read" "$work/w1/model.ldr" "$work/parts.txt")
  plain_times+=("$t")
  read -r t m < <(run_once "${cli[@]:0:2}" -f csv "${cli[@]:2}" "$work/lib" "$work/w1/model.ldr")
  csv_times+=("$t")
  [ "$m" -gt "$csv_mem" ] && csv_mem=$m
  read -r t m < <(run_once "${cli[@]:0:2}" -f bricklink "${cli[@]:2}" "$work/lib" "$work/w1/model.ldr")
  bricklink_times+=("$t")
  [ "$m" -gt "$bricklink_mem" ] && bricklink_mem=$m
done
w1=$(printf '%s\n' "${w1_times[@]}" | median)
w1_csv=$(printf '%s\n' "${csv_times[@]}" | median)
w1_bricklink=$(printf '%s\n' "${bricklink_times[@]}" | median)
w1_fastest=$(printf '%s\n' "${w1_times[@]}" | sort -n | head -n 1)
plain=$(printf '%s\n' "${plain_times[@]}" | median)
read -r w2 w2_mem _ < <(measure "${cli[@]}" "$work/lib" "$work/w2/level00.ldr")
read -r w4 w4_mem _ < <(measure "${cli[@]}" "$work/lib" "$work/w4/model.ldr")
echo "| workload | kelvanor-cli (median of $runs) | plain read | ratio | peak memory |"
echo "|---|---|---|---|---|"
echo "| W1 flat, 1,000,000 references, 10,000 parts | ${w1} s | ${plain} s | $(awk "BEGIN{printf \"%.2f\", $w1/$plain}") | $((w1_mem / 1024)) MiB |"
echo "| W1 as the buying list (CSV, by colour) | ${w1_csv} s | ${plain} s | $(awk "BEGIN{printf \"%.2f\", $w1_csv/$plain}") | $((csv_mem / 1024)) MiB |"
echo "| W1 as the BrickLink wanted list | ${w1_bricklink} s | ${plain} s | $(awk "BEGIN{printf \"%.2f\", $w1_bricklink/$plain}") | $((bricklink_mem / 1024)) MiB |"
echo "| W2 deep, 3,276,750 references | ${w2} s | | | $((w2_mem / 1024)) MiB |"
echo "| W4 1,000,000 distinct names, none found | ${w4} s | | | $((w4_mem / 1024)) MiB, $((w4_mem * 1024 / 1000000)) bytes per name |"
if [ "$desktop" = "--desktop" ]; then
  cmake --build "$build" --target kelvanor >/dev/null
  bench/desktop_timing.sh "$build/ui/kelvanor" "$build/cli/kelvanor-cli" "$work"
fi
# W3: the time per reference at each size, also without what every run costs
# whatever its model (start, writing and syncing the report, exit), measured
# on a model without references. The fastest of the runs is the program's own
# time with the least of the machine's interruptions, which weigh most on the
# shortest runs. Processor time (user and system, all threads) comes from many
# runs under one /usr/bin/time, whose 10 ms steps are then small.
printf '0 Empty Model\r\n' > "$work/empty.ldr"
read -r fixed _ fixed_fastest < <(measure "${cli[@]}" "$work/lib" "$work/empty.ldr")
cpu_time() {
  local repeats=$1
  shift
  /usr/bin/time -f "%U %S" -o "$work/time.txt" bash -c 'for _ in $(seq "$0"); do "$@" >/dev/null 2>&1; done' \
    "$repeats" "$@"
  awk -v n="$repeats" '{printf "%.6f", ($1 + $2) / n}' "$work/time.txt"
}
fixed_cpu=$(cpu_time 100 "${cli[@]}" "$work/lib" "$work/empty.ldr")
ns() { awk "BEGIN{printf \"%.0f\", ($1) * 1e9 / $2}"; }
w3_row() {  # label references median fastest peak cpu
  echo "| $1 | $3 s | $(ns "$3" "$2") | $(ns "$3 - $fixed" "$2") | $4 s | $(ns "$4 - $fixed_fastest" "$2") | $(ns "$6 - $fixed_cpu" "$2") | $(($5 / 1024)) MiB |"
}
read -r t m f < <(measure "${cli[@]}" "$work/w3/100k/lib" "$work/w3/100k/model.ldr")
row_100k=$(w3_row "100,000 references, 1,000 parts" 100000 "$t" "$f" "$m" \
  "$(cpu_time 50 "${cli[@]}" "$work/w3/100k/lib" "$work/w3/100k/model.ldr")")
row_1m=$(w3_row "1,000,000 references (W1)" 1000000 "$w1" "$w1_fastest" "$w1_mem" \
  "$(cpu_time 10 "${cli[@]}" "$work/lib" "$work/w1/model.ldr")")
read -r t m f < <(measure "${cli[@]}" "$work/w3/10m/lib" "$work/w3/10m/model.ldr")
row_10m=$(w3_row "10,000,000 references, 100,000 parts" 10000000 "$t" "$f" "$m" \
  "$(cpu_time 2 "${cli[@]}" "$work/w3/10m/lib" "$work/w3/10m/model.ldr")")
echo
echo "W3, nanoseconds per reference; \"net\": without a run on a model without references"
echo "(median $fixed s, fastest $fixed_fastest s, processor time $fixed_cpu s)"
echo
echo "| W3 | median | per reference | net | fastest | net | processor time, net | peak memory |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "$row_100k" "$row_1m" "$row_10m"

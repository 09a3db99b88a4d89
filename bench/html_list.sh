#!/usr/bin/env bash
# Times the parts list with pictures (kelvanor-cli --format html) on a model
# made from a real library's parts: 240 distinct parts, 340 part and colour
# rows, 1,700 references. Usage: bench/html_list.sh LIBRARY [WORK_FOLDER]
#   LIBRARY      an LDraw library with LDConfig.ldr (e.g. ../shared/ldraw-sample)
#   WORK_FOLDER  where the model is made (default /tmp/kelvanor-bench-html)
set -euo pipefail
cd "$(dirname "$0")/.."
library=$(realpath "$1")
work=${2:-/tmp/kelvanor-bench-html}
build=build
runs=${RUNS:-7}
cmake --build "$build" --target kelvanor-cli >/dev/null
mkdir -p "$work"

# The first 240 parts that are not stubs left where a part was renumbered,
# the first 100 of them in two colours: 340 rows of 5 references each.
colours=(4 1 14 15 0 2 71 72 25 19 70 28 47 36 46)
model="$work/model.ldr"
{
  printf '0 Benchmark Model with Pictures\r\n'
  k=0
  for file in $(cd "$library/parts" && ls | grep -i '\.dat$' | sort); do
    head -n 1 "$library/parts/$file" | grep -qi '~moved' && continue
    for ((c = 0; c < (k < 100 ? 2 : 1); c++)); do
      colour=${colours[$(((k + 7 * c) % ${#colours[@]}))]}
      for ((r = 0; r < 5; r++)); do
        printf '1 %s %d 0 0 1 0 0 0 1 0 0 0 1 %s\r\n' "$colour" $((k * 40)) "$file"
      done
    done
    k=$((k + 1))
    [ "$k" -eq 240 ] && break
  done
} > "$model"

cli=("$build/cli/kelvanor-cli" -q -L "$library")
time_of() {  # median seconds of $runs runs
  for _ in $(seq "$runs"); do
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk "BEGIN{printf \"%.4f\n\", $EPOCHREALTIME - $start}"
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}
html=$(time_of "${cli[@]}" -f html -o "$work/list.html" "$model")
csv=$(time_of "${cli[@]}" -f csv -o "$work/list.csv" "$model")
/usr/bin/time -f "%M" -o "$work/memory.txt" "${cli[@]}" -f html -o "$work/list.html" "$model"
rows=$(($(wc -l < "$work/list.csv") - 1))
total=$(grep -c '^1 ' "$model")
echo "| model | rows | HTML (median of $runs) | the same as CSV | per picture | peak memory | HTML size |"
echo "|---|---|---|---|---|---|---|"
echo "| $total references, 240 parts | $rows | $html s | $csv s |" \
  "$(awk "BEGIN{printf \"%.2f\", ($html - $csv) * 1000 / $rows}") ms | $(($(cat "$work/memory.txt") / 1024)) MiB |" \
  "$(($(stat -c %s "$work/list.html") / 1024)) KiB |"

#!/usr/bin/env bash
# Times the parts list with pictures (kelvanor-cli --format html) on models
# made from a real library's parts: 240 distinct parts, 340 part and colour
# rows, 1,700 references; a collection of every part of the library in ten
# colours (and, with --large, in a hundred); the heaviest part in 40 colours
# against the same part in one. Usage: bench/html_list.sh LIBRARY [WORK_FOLDER] [--large]
#   LIBRARY      an LDraw library with LDConfig.ldr (e.g. ../shared/ldraw-sample)
#   WORK_FOLDER  where the model is made (default /tmp/kelvanor-bench-html)
set -euo pipefail
cd "$(dirname "$0")/.."
library=$(realpath "$1")
work=${2:-/tmp/kelvanor-bench-html}
large=${3:-}
build=${BUILD:-build}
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

# The same references in sub-models of 20 part and colour rows each (17 of
# them), side by side.
mkdir -p "$work/subs"
grep '^1 ' "$model" | awk -v dir="$work/subs" '
  { part = int((NR - 1) / 5); sub_model = int(part / 20); file = sprintf("%s/sub%02d.ldr", dir, sub_model)
    if (!(file in started)) { printf "0 Sub-model %d\r\n", sub_model > file; started[file] = 1 }
    print > file }'
{
  printf '0 Benchmark Model of Sub-models\r\n'
  for f in "$work"/subs/sub*.ldr; do
    printf '1 16 0 0 %d 1 0 0 0 1 0 0 0 1 %s\r\n' $((10#$(basename "$f" .ldr | tr -dc 0-9) * 80)) "$(basename "$f")"
  done
} > "$work/subs/model.ldr"
subs=$(time_of "${cli[@]}" -f html -o "$work/subs.html" "$work/subs/model.ldr")
/usr/bin/time -f "%M" -o "$work/memory.txt" "${cli[@]}" -f html -o "$work/subs.html" "$work/subs/model.ldr"
echo "| the same in sub-models of 20 rows | $rows | $subs s | | | $(($(cat "$work/memory.txt") / 1024)) MiB |" \
  "$(($(stat -c %s "$work/subs.html") / 1024)) KiB |"

# The collection: every part that is not a moved stub, in each of the first
# colours of LDConfig.ldr that are not translucent; its time (one run, as it
# is long), peak memory and rows.
collection() {  # colours model
  local codes
  codes=$(awk '/!COLOUR/ && !/ALPHA/ {for (i = 1; i <= NF; i++) if ($i == "CODE") print $(i + 1)}' \
    "$library/LDConfig.ldr" | head -n "$1")
  {
    printf '0 Collection\r\n'
    local k=0
    for file in $(cd "$library/parts" && ls | grep -i '\.dat$' | sort); do
      head -n 1 "$library/parts/$file" | grep -qi '~moved' && continue
      for code in $codes; do printf '1 %s %d 0 0 1 0 0 0 1 0 0 0 1 %s\r\n' "$code" $((k * 40)) "$file"; done
      k=$((k + 1))
    done
  } > "$2"
  /usr/bin/time -f "%e %M" -o "$work/collection.txt" "${cli[@]}" -f html -o "$work/collection.html" "$2"
  read -r seconds memory < "$work/collection.txt"
  echo "| $(grep -c '^1 ' "$2") references, each part in $1 colours | $seconds s | $((memory / 1024)) MiB |" \
    "$(($(stat -c %s "$work/collection.html") / 1048576)) MiB |"
}
echo
echo "| collection | time | peak memory | HTML size |"
echo "|---|---|---|---|"
collection 10 "$work/collection.ldr"
[ "$large" = "--large" ] && collection 100 "$work/collection-large.ldr"

# A heavy part in 40 colours and in one: $HEAVY, by default the library's
# 32 x 32 baseplate (else its largest part file).
heavy=${HEAVY:-3811.dat}
[ -f "$library/parts/$heavy" ] || heavy=$(cd "$library/parts" && ls -S | grep -i '\.dat$' | awk 'NR == 1')
codes=$(awk '/!COLOUR/ && !/ALPHA/ {for (i = 1; i <= NF; i++) if ($i == "CODE") print $(i + 1)}' "$library/LDConfig.ldr" |
  head -n 40)
printf '0 One\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 %s\r\n' "$heavy" > "$work/one.ldr"
{
  printf '0 Forty\r\n'
  for code in $codes; do printf '1 %s 0 0 0 1 0 0 0 1 0 0 0 1 %s\r\n' "$code" "$heavy"; done
} > "$work/forty.ldr"
one=$(time_of "${cli[@]}" -f html -o "$work/one.html" "$work/one.ldr")
forty=$(time_of "${cli[@]}" -f html -o "$work/forty.html" "$work/forty.ldr")
echo
echo "| $heavy | one colour | 40 colours | ratio |"
echo "|---|---|---|---|"
echo "| median of $runs | $one s | $forty s | $(awk "BEGIN{printf \"%.2f\", $forty / $one}") |"

# Timing helpers of the benchmark scripts; they set $work and $runs first.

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

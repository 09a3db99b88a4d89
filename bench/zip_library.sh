#!/usr/bin/env bash
# Times kelvanor-cli with the library as a zip archive against the same
# library as a folder: the sample's car (LDraw's complete.zip layout, top
# folder ldraw/) and W1 (a zip with parts/ at its top), as the text report
# and as the buying list, taking turns; and the archive's directory read
# alone (--print-search-folders, which reads nothing else).
# Usage: bench/zip_library.sh [WORK_FOLDER] [SAMPLE_LIBRARY]
#   WORK_FOLDER     the workloads of bench/run.sh (default /tmp/kelvanor-bench)
#   SAMPLE_LIBRARY  a library folder with models/car.ldr (default ../shared/ldraw-sample)
# RUNS (default 11) sets how many times each is run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/kelvanor-bench}
sample=$(cd "${2:-../shared/ldraw-sample}" && pwd)
runs=${RUNS:-11}
build=build
cmake --build "$build" --target kelvanor-cli make_workloads >/dev/null
[ -f "$work/w1/model.ldr" ] || "$build/bench/make_workloads" "$work"
export SOURCE_DATE_EPOCH=1733933109

# Deflated, as LDraw's own archives are.
zip_folder() {  # folder archive top
  [ -f "$2" ] || python3 - "$1" "$2" "$3" <<'PY'
import os, sys, zipfile
folder, archive, top = sys.argv[1:]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, top + os.path.relpath(path, folder))
PY
}
mkdir -p "$work/zip"
zip_folder "$sample" "$work/zip/complete.zip" "ldraw/"
zip_folder "$work/lib" "$work/zip/w1-lib.zip" ""

. bench/timing.sh
cli="$build/cli/kelvanor-cli"

echo "| model, format | folder | zip | ratio | peak memory, folder / zip |"
echo "|---|---|---|---|---|"
compare() {  # label folder-library zip-library model [args...]
  local label=$1 folder=$2 zip=$3 model=$4
  shift 4
  local ft=() zt=() fm=0 zm=0 t m
  for _ in $(seq "$runs"); do
    read -r t m < <(run_once "$cli" -q "$@" -o "$work/zip/out" -L "$folder" "$model")
    ft+=("$t"); [ "$m" -gt "$fm" ] && fm=$m
    read -r t m < <(run_once "$cli" -q "$@" -o "$work/zip/out" -L "$zip" "$model")
    zt+=("$t"); [ "$m" -gt "$zm" ] && zm=$m
  done
  local f z
  f=$(printf '%s\n' "${ft[@]}" | median)
  z=$(printf '%s\n' "${zt[@]}" | median)
  echo "| $label | $f s | $z s | $(awk "BEGIN{printf \"%.2f\", $z/$f}") | $((fm / 1024)) / $((zm / 1024)) MiB |"
}
compare "car, text" "$sample" "$work/zip/complete.zip" "$sample/models/car.ldr"
compare "car, parts list with pictures" "$sample" "$work/zip/complete.zip" "$sample/models/car.ldr" -f html
compare "W1, text" "$work/lib" "$work/zip/w1-lib.zip" "$work/w1/model.ldr"
compare "W1, buying list (CSV)" "$work/lib" "$work/zip/w1-lib.zip" "$work/w1/model.ldr" -f csv
dir_times=()
for _ in $(seq "$runs"); do
  read -r t _ < <(run_once "$cli" --print-search-folders -L "$work/zip/w1-lib.zip")
  dir_times+=("$t")
done
echo
echo "Directory read of W1's archive ($(unzip -Z1 "$work/zip/w1-lib.zip" 2>/dev/null | wc -l) entries), with the program's start: $(printf '%s\n' "${dir_times[@]}" | median) s"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   targets: model_line part_header ldraw_ini scan geometry (default: all)
# New inputs that add coverage are kept in build-fuzz/corpus/; crashes are
# written to build-fuzz/crashes/ and end the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(model_line part_header ldraw_ini scan geometry zip)
. scripts/as-root.sh
as_root scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANOR_WERROR=ON -DKELVANOR_FUZZ=ON \
  -DKELVANOR_BUILD_GUI=OFF -DKELVANOR_BUILD_TESTS=OFF >/dev/null
for t in "${targets[@]}"; do cmake --build build-fuzz --target "fuzz_$t" >/dev/null; done
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" build-fuzz/crashes
  echo "fuzz_$t: ${seconds} s"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/$t-" -print_final_stats=1 \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t" 2>&1 | grep -E '^(stat::number_of_executed_units|Done|==|SUMMARY|#[0-9]+ +DONE)' || true
  if ls build-fuzz/crashes/"$t"-* >/dev/null 2>&1; then
    echo "fuzz_$t found a crash: $(ls build-fuzz/crashes/"$t"-*)"
    exit 1
  fi
done

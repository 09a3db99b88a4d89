#!/usr/bin/env bash
# Builds Kelvanor five ways and runs the tests of each, warnings as errors:
# the optimised build with GCC (the whole suite); the core and kelvanor-cli
# with clang++; everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (unoptimised); the threaded core (scan, platform, report, render, app) with
# ThreadSanitizer; and the Windows build (mingw-w64), its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh -DKELVANOR_WERROR=ON
scripts/check-format.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_WERROR=ON \
  -DKELVANOR_BUILD_GUI=OFF >/dev/null
cmake --build build-clang
ctest --test-dir build-clang --output-on-failure -j"$(nproc)"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANOR_WERROR=ON -DKELVANOR_SANITIZE=ON >/dev/null
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# Qt is not built for ThreadSanitizer: the core's tests only.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANOR_WERROR=ON \
  -DKELVANOR_THREAD_SANITIZE=ON -DKELVANOR_BUILD_GUI=OFF >/dev/null
cmake --build build-tsan --target scan_tests platform_tests report_tests render_tests app_tests
export TSAN_OPTIONS=halt_on_error=1
for t in scan/scan_tests platform/platform_tests report/report_tests render/render_tests app/app_tests; do build-tsan/$t --gtest_brief=1; done

scripts/build-windows.sh -DKELVANOR_WERROR=ON
# Wine, under load, now and then fails to create a process (CreateProcessW
# gives ERROR_INTERNAL_ERROR: seen once in 12 runs of this suite beside a
# build). The tests' own runner starts a child again when that happens;
# when it is a test program that Wine fails to start, ctest runs it once
# more, and its first output is still shown.
# The desktop run compares its report with the Linux kelvanor-cli's too.
KELVANOR_LINUX_CLI=$PWD/build/cli/kelvanor-cli \
  ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --repeat until-pass:2

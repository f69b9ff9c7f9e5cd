#!/bin/sh
# Builds and runs every test: the normal build, then the whole suite under AddressSanitizer
# with UndefinedBehaviorSanitizer, and the controller and bridge tests under ThreadSanitizer.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVTC_SANITIZE=address -DVTC_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== ThreadSanitizer (controller, bridge and the output writer thread)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/tests/tsan.supp"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVTC_SANITIZE=thread -DVTC_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target tst_core tst_workerclient tst_bridge tst_realfiles tst_backgroundwriter tst_convertcli vtc_fakeworker vesk-tarnel-worker vesk-tarnel-convert
(cd build-tsan && ctest --output-on-failure -R 'tst_(core|workerclient|bridge|realfiles|backgroundwriter|convertcli)')

echo "== Fuzzing (libFuzzer, bounded time per target)"
scripts/run-fuzz.sh 45

#!/bin/sh
# A long run of damaged files through the real converter, by hand:
#   tests/damaged/run-big.sh [build folder, default build] [count, default 1500]
# Generates the files with make_damaged.py into a temporary folder, converts them all in
# one batch with real worker processes (3 s stall timeout) and prints how many converted,
# failed, stopped responding or crashed the decoder. Fails if any file ends without an
# outcome, the batch does not end, or anything outside the output folder changes.
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
count=${2:-1500}
cmake --build "$build" --target tst_damagedcorpus vesk-tarnel-worker >/dev/null
export QT_QPA_PLATFORM=offscreen
# Each file may wait out one stall timeout; allow the test function that long.
export QTEST_FUNCTION_TIMEOUT=$(( (60 + count * 3) * 1000 ))
log=$(mktemp)
status=0
VTC_DAMAGED_COUNT=$count "$build"/tests/tst_damagedcorpus >"$log" 2>&1 || status=$?
grep -E '^(PASS|FAIL|QINFO|Totals)|Loc:|Actual|Expected' "$log" || true
rm -f "$log"
exit "$status"

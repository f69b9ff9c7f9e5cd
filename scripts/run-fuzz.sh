#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for a bounded time on a copy of its seed corpus.
# Usage: scripts/run-fuzz.sh [seconds per target, default 60]
# Exits non-zero when any target finds a crash, a leak, a hang or a failed check; the
# input that caused it is left in build-fuzz/fuzz/artifacts/<target>/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTC_SANITIZE=address -DVTC_FUZZ=ON -DVTC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
targets="fuzz_command_string fuzz_command_fields fuzz_riffchunks fuzz_wavheader fuzz_worker fuzz_ffmpeginput"
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$jobs" --target $targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=""
for target in $targets; do
  work=build-fuzz/fuzz/corpus/$target
  artifacts=build-fuzz/fuzz/artifacts/$target
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp tests/fuzz/corpus/"$target"/* "$work"/
  # libsox hangs on some damaged headers and allocates what others declare; the program
  # runs it in a worker process that is killed for that (stall timeout, memory limit). The
  # worker target does the same: it fuzzes in a child process that is replaced after a
  # hang or an exhausted memory limit, which are counted, not fatal. Crashes still are.
  extra=""
  { [ "$target" = fuzz_worker ] || [ "$target" = fuzz_ffmpeginput ]; } && extra="-fork=1 -ignore_timeouts=1 -ignore_ooms=1"
  echo "== $target for ${seconds} s"
  status=0
  # shellcheck disable=SC2086
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" $extra "$work" \
    > build-fuzz/fuzz/"$target".log 2>&1 || status=$?
  # In fork mode libFuzzer exits with the status of its last job, also when that job ended
  # in one of the ignored kinds (70: a hang, 71: out of memory). Such a run is a pass as
  # long as it left nothing but hang and memory artifacts: a crash or a leak leaves its own.
  if [ "$status" -ne 0 ] && [ -n "$extra" ] && { [ "$status" -eq 70 ] || [ "$status" -eq 71 ]; } \
     && [ -z "$(find "$artifacts" -type f ! -name 'oom-*' ! -name 'timeout-*')" ]; then
    status=0
  fi
  if [ "$status" -ne 0 ]; then
    failed="$failed $target"
    tail -n 60 build-fuzz/fuzz/"$target".log
  else
    tail -n 12 build-fuzz/fuzz/"$target".log
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing found faults in:$failed"
  exit 1
fi
echo "fuzzing found no faults"

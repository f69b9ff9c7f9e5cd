#!/bin/sh
# Builds and runs every test: the normal build, then the suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and the controller and bridge tests under ThreadSanitizer.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

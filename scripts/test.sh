#!/usr/bin/env bash
# Installs the dependencies, builds RZ with warnings as errors and runs the whole test suite: the
# release build, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threading tests under ThreadSanitizer, and every fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/setup.sh

step() { printf '\n== %s\n' "$*"; }

step "Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRZ_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRZ_WERROR=ON -DRZ_BENCH=OFF \
      -DRZ_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs"
RZ_SOAK_SECONDS=${RZ_SOAK_SECONDS_SANITIZED:-20} ctest --test-dir build-asan --output-on-failure -j"$jobs"

step "ThreadSanitizer on the threading tests"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRZ_WERROR=ON -DRZ_BENCH=OFF -DRZ_SANITIZE=thread
cmake --build build-tsan -j"$jobs" --target threads_test view_thread_test
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --test-dir build-tsan --output-on-failure -R Thread

step "Fuzz targets, a few seconds each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRZ_FUZZ=ON -DRZ_TESTS=OFF \
      -DRZ_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"

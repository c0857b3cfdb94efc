#!/usr/bin/env bash
# The whole test suite: installs what it needs, then builds and runs the plain, the sanitizer
# (address + undefined) and the thread-sanitizer suites, and runs the benchmarks briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs="$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

for preset in default asan tsan; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" --parallel "${jobs}"
  echo "=== ${preset}: tests"
  ctest --preset "${preset}" --parallel "${jobs}"
done

echo "=== benchmarks (timings are informative only)"
if [ -x build/default/bench/zv_bench ]; then build/default/bench/zv_bench --benchmark_min_time=0.01; fi

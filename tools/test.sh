#!/usr/bin/env bash
# The whole test suite: installs what it needs, then builds and runs the plain, the sanitizer
# (address + undefined) and the thread-sanitizer suites, and runs the benchmarks briefly.
# Ends with the wall and CPU time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs="$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

timings="$(mktemp)"
# The benchmarks make plug-ins and editors too: a throw-away home and XDG folders, as every test has, whose data
# folder holds empty factory libraries, so that neither the user's files nor the installed library are touched.
bench_home="$(mktemp -d)"
trap 'rm -f "${timings}"; rm -rf "${bench_home}"' EXIT
for folder in home/.config home/.local/share home/.local/state home/.cache config-dirs \
  "data-dirs/Corvane/ZvPresets/Grolt" "data-dirs/Corvane/ZvPresets/Zv Smudgel"; do
  mkdir -p "${bench_home}/${folder}"
done
# stage <name> <command...>: runs the command and notes its wall, user and system seconds.
stage() {
  local name="$1"
  shift
  local TIMEFORMAT="${name}|%R|%U|%S"
  { time "$@" 2>&3; } 3>&2 2>>"${timings}"
}

for preset in default asan tsan; do
  echo "=== ${preset}: configure and build"
  stage "${preset} build" bash -c "cmake --preset ${preset} >/dev/null && cmake --build --preset ${preset} --parallel ${jobs}"
  echo "=== ${preset}: tests"
  stage "${preset} tests" ctest --preset "${preset}" --parallel "${jobs}"
done

echo "=== benchmarks (timings are informative only)"
if [ -x build/default/bench/zv_bench ]; then
  stage "benchmarks" env HOME="${bench_home}/home" XDG_CONFIG_HOME="${bench_home}/home/.config" \
    XDG_DATA_HOME="${bench_home}/home/.local/share" XDG_STATE_HOME="${bench_home}/home/.local/state" \
    XDG_CACHE_HOME="${bench_home}/home/.cache" XDG_DATA_DIRS="${bench_home}/data-dirs" \
    XDG_CONFIG_DIRS="${bench_home}/config-dirs" build/default/bench/zv_bench --benchmark_min_time=0.01
fi

echo "=== time per stage on ${jobs} cores (seconds)"
awk -F'|' '{ printf "%-14s wall %7.0f   user %7.0f   system %6.0f\n", $1, $2, $3, $4; w += $2; u += $3; s += $4 }
           END { printf "%-14s wall %7.0f   user %7.0f   system %6.0f\n", "total", w, u, s }' "${timings}"

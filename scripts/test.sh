#!/usr/bin/env bash
# Installs what is missing, builds every test (sanitized) and the benchmarks, and runs the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"

bash "$root/scripts/build.sh" "$root/build/test" all -DCMAKE_BUILD_TYPE=Debug \
  -DVELKOR_TESTS=ON -DVELKOR_SANITIZE=ON -DVELKOR_WERROR=ON
bash "$root/scripts/build.sh" "$root/build/bench" velkor_bench -DCMAKE_BUILD_TYPE=Release \
  -DVELKOR_BENCH=ON -DVELKOR_WERROR=ON

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/test"
ctest --output-on-failure -j "$jobs" --timeout 300

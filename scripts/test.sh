#!/usr/bin/env bash
# Installs what is missing, builds every test (sanitized) and the benchmarks, and runs the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELKOR_TESTS=ON -DVELKOR_SANITIZE=ON -DVELKOR_WERROR=ON >/dev/null
cmake --build "$root/build/test" --parallel "$jobs"

cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELKOR_BENCH=ON -DVELKOR_WERROR=ON >/dev/null
cmake --build "$root/build/bench" --parallel "$jobs" --target velkor_bench

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/test"
ctest --output-on-failure -j "$jobs" --timeout 300

#!/usr/bin/env bash
# Runs the benchmarks built by scripts/test.sh (or builds them first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --parallel "$(nproc)" --target velkor_bench
exec "$root/build/bench/bench/velkor_bench" "$@"

#!/usr/bin/env bash
# Runs the benchmarks built by scripts/test.sh (or builds them first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/bench" velkor_bench -DCMAKE_BUILD_TYPE=Release -DVELKOR_BENCH=ON -DVELKOR_WERROR=ON
exec "$root/build/bench/bench/velkor_bench" "$@"

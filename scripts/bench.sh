#!/usr/bin/env bash
# Runs the benchmarks from an optimised tree of their own (building it first). That tree compiles
# every unit on its own, without batches or precompiled headers, so a unit that does not include
# what it uses fails here while the batched test build hides it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/bench" all -DCMAKE_BUILD_TYPE=Release -DVELKOR_BENCH=ON -DVELKOR_WERROR=ON \
  -DVELKOR_UNITY=OFF -DVELKOR_PCH=OFF
exec "$root/build/bench/bench/velkor_bench" "$@"

#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> <target|all|configure> [cmake options...]
# "configure" only configures. The line saying which build tools are used is shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; target="$2"; shift 2
cmake -S "$root" -B "$dir" -G Ninja "$@" | { grep -E "^-- Velkor build:" || true; }
if [ "$target" != configure ]; then
  cmake --build "$dir" --parallel "$(nproc)" --target "$target"
fi

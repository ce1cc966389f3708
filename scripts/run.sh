#!/usr/bin/env bash
# Installs what is missing, builds Velkor optimised and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --parallel "$(nproc)" --target velkor
exec "$root/build/release/apps/velkor/Velkor" "$@"

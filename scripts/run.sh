#!/usr/bin/env bash
# Installs what is missing, builds Velkor optimised and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" velkor -DCMAKE_BUILD_TYPE=Release
exec "$root/build/release/apps/velkor/Velkor" "$@"

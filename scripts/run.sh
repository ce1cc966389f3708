#!/usr/bin/env bash
# Installs what is missing, builds Velkor optimised and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# VELKOR_EXE names a program built already (the whole-program tests run the test build's).
if [ -n "${VELKOR_EXE:-}" ]; then
  exec "$VELKOR_EXE" "$@"
fi
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" velkor -DCMAKE_BUILD_TYPE=Release
exec "$root/build/release/apps/velkor/Velkor" "$@"

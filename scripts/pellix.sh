#!/usr/bin/env bash
# Installs what is missing, builds Pellix optimised, puts the sample settings in its data folder
# when none are there, and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# PELLIX_EXE names a program built already (the whole-program tests run the test build's).
exe="${PELLIX_EXE:-}"
if [ -z "$exe" ]; then
  bash "$root/scripts/setup.sh"
  bash "$root/scripts/build.sh" "$root/build/release" pellix -DCMAKE_BUILD_TYPE=Release
  exe="$root/build/release/apps/pellix/Pellix"
fi
# Pellix imports "Pellix.reg" from its data folder on a first start; one already there is the
# operator's and stays.
data="${XDG_DATA_HOME:-$HOME/.local/share}/Pellix"
if [ ! -e "$data/Pellix.reg" ]; then
  mkdir -p "$data"
  # Whole or not at all: a copy cut short could still import as settings.
  cp "$root/apps/pellix/Pellix.reg" "$data/Pellix.reg.$$"
  mv -f "$data/Pellix.reg.$$" "$data/Pellix.reg"
fi
exec "$exe" "$@"

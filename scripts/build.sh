#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> <target|all> [cmake options...]
# When files were added or removed since the folder's last build, the moc output is dropped first:
# Ninja's moc step does not notice a new Q_OBJECT header on its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; target="$2"; shift 2

listing="$(cd "$root" && find src apps tests bench -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.qrc' \) 2>/dev/null | sort | md5sum)"
if [ -d "$dir" ] && [ "$(cat "$dir/.source-listing" 2>/dev/null)" != "$listing" ]; then
  find "$dir" -type d -name '*_autogen' -prune -exec rm -rf {} +
fi

cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
if [ "$target" = all ]; then
  cmake --build "$dir" --parallel "$(nproc)"
else
  cmake --build "$dir" --parallel "$(nproc)" --target "$target"
fi
echo "$listing" > "$dir/.source-listing"

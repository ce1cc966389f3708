#!/usr/bin/env bash
# on_own_display.sh [--own-network] <command...>
# Runs the command on a 24-bit virtual display of its own (the server picks a free number
# itself, so runs side by side never race for one). With --own-network the command also gets a
# network namespace of its own with only loopback up, so whole-program runs that take the
# console's fixed ports can run side by side; its display sockets then lie in a folder of its
# own too, since a server in another namespace would take the same display number.
set -euo pipefail
if [ "${1:-}" = --own-network ]; then
  shift
  exec unshare -n -m -- bash -c \
    'ip link set lo up && mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 none /tmp/.X11-unix && exec bash "$0" "$@"' "$0" "$@"
fi
dir="$(mktemp -d)"
mkfifo "$dir/number"
# -noreset: without it the server starts afresh whenever its last client goes, and a program
# started in that moment cannot connect.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/server.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
number=""
read -r number <"$dir/number" || true
if [ -z "$number" ]; then
  echo "on_own_display: the virtual display did not start" >&2
  cat "$dir/server.log" >&2
  exit 2
fi
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs them.
#   fuzz.sh                      every target for about a minute, one line each
#   fuzz.sh TARGET [options...]  one target until stopped (or as the libFuzzer options say)
# Options pass through to libFuzzer and win over the defaults set here. New inputs go to
# build/fuzz/runs/TARGET/corpus, crash reproducers beside it; fuzz/corpus/TARGET is only read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzz_packages=(clang-14 libclang-rt-14-dev)
bash "$root/scripts/setup.sh" "${fuzz_packages[@]}"

build="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELKOR_FUZZ=ON >/dev/null

all=()
for f in "$root"/fuzz/*_fuzz.cpp; do
  n="$(basename "$f" .cpp)"
  all+=("${n%_fuzz}")
done

# The largest input worth trying: what one record, frame or file of the format can hold.
max_len() {
  case "$1" in
    hub_frame) echo 1048576 ;;
    lan_processor|tcp_framing|app_command|node_sharing) echo 196608 ;;
    hive_codec|regedit4|log_file|log_replay|head_dispatch|sonar_head|v4_frame|v3_protocol|program_image|hand_over|x_mesh) echo 65536 ;;
    sensor_sentence) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

# Options a target needs beyond the common ones.
extra_opts() {
  case "$1" in
    # Each input starts and stops the driver thread; checking for leaks after every input would
    # take all the time. Leaks are still checked when the run ends.
    card_link) echo -detect_leaks=0 ;;
  esac
}

export QT_QPA_PLATFORM=offscreen

run() {   # run TARGET [options...]
  local t="$1"; shift
  local work="$build/runs/$t"
  mkdir -p "$work/corpus"
  local opts=(-max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$work/" $(extra_opts "$t"))
  if [ -f "$root/fuzz/dict/$t.dict" ]; then opts+=(-dict="$root/fuzz/dict/$t.dict"); fi
  "$build/fuzz/${t}_fuzz" "${opts[@]}" "$@" "$work/corpus" "$root/fuzz/corpus/$t"
}

if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  target="$1"; shift
  if [[ ! " ${all[*]} " == *" $target "* ]]; then
    echo "no fuzz target \"$target\"; there are: ${all[*]}" >&2
    exit 2
  fi
  cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-2}" --target "${target}_fuzz"
  run "$target" "$@"
  exit
fi

cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-2}" --target $(printf '%s_fuzz ' "${all[@]}")
failed=0
for t in "${all[@]}"; do
  log="$build/runs/$t.log"
  mkdir -p "$build/runs"
  if run "$t" -max_total_time=60 "$@" >"$log" 2>&1; then status=ok; else status=FAILED; failed=1; fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
  printf '%-16s %-6s %s runs, %s  (%s)\n' "$t" "$status" "${runs:-0}" "${cov:-cov: ?}" "$log"
done
exit "$failed"

#!/usr/bin/env bash
# Installs what is missing, builds every test and the benchmarks in one sanitized tree, and runs
# the tests. Prints the time of each phase and the slowest tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
phases=()
phase_start=$SECONDS
phase_end() {
  phases+=("$(printf '%-10s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
# The report never changes the exit status: it reads whole files and cuts no pipe short.
report() {
  local status=$?
  set +e +o pipefail
  echo "== time by phase"
  printf '   %s\n' "${phases[@]}"
  local cost="$root/build/test/Testing/Temporary/CTestCostData.txt"
  if [ -f "$cost" ]; then
    echo "== slowest tests (s)"
    awk '/^---/ {exit} NF >= 3 {print $3, $1}' "$cost" | sort -g -r > "$root/build/test/slowest.txt"
    awk 'NR <= 10 {printf "   %7.1f  %s\n", $1, $2}' "$root/build/test/slowest.txt"
  fi
  exit $status
}
trap report EXIT

# clang-14: ctest FuzzBuild.ClangParses parses what the fuzz build compiles with it.
bash "$root/scripts/setup.sh" clang-14
phase_end setup

bash "$root/scripts/build.sh" "$root/build/test" configure -DCMAKE_BUILD_TYPE=Debug \
  -DVELKOR_TESTS=ON -DVELKOR_BENCH=ON -DVELKOR_SANITIZE=ON -DVELKOR_WERROR=ON
phase_end configure
cmake --build "$root/build/test" --parallel "$jobs"
phase_end build

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/test"
status=0
# Most tests wait on sockets, timers and child processes more than they compute, so two run
# per core. Each suite runs in one process (the entries labelled "single" are the same tests one
# per process, for running one by name).
ctest --output-on-failure -LE single -j "$((jobs * 2))" --timeout 300 || status=$?
phase_end ctest
exit $status

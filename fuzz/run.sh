#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each for the given seconds, a few side by side.
#
#   fuzz/run.sh <build folder> <seconds> [jobs] [target...]
#
# Each target starts from its seeds and from the corpus it grew before (kept in
# <build>/fuzz/corpus/<target>); a finding is written to <build>/fuzz/findings/ and makes the
# script fail. One line a target reports its executions; the full output stays in
# <build>/fuzz/logs-<seconds>s/.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 <build folder> <seconds> [jobs] [target...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-2}
shift $(( $# >= 3 ? 3 : 2 ))
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz/targets.txt"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Freed memory stays with the process: handing it back to the system can stall for seconds
# on a busy machine, which would read as a hang.
export ASAN_OPTIONS="allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
logs="$build/fuzz/logs-${seconds}s"
mkdir -p "$logs" "$build/fuzz/findings"
# The fuzz runs' own leak suppressions; the programs carry the project's (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp"

run_one() {
  local name=$1
  local corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # A unit slower than 30 s is reported as a hang; memory above 2 GB as a fault.
  "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/findings/$name-" "$corpus" "$build/fuzz/seeds/$name" \
      > "$logs/$name.log" 2>&1
  local status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs in ${seconds}s, nothing found"
  else
    echo "fuzz $name: FAILED (exit $status) after ${runs:-?} runs; $logs/$name.log:"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$logs/$name.log" | head -8
  fi
  [ $status -eq 0 ] || touch "$logs/failed"
}

rm -f "$logs/failed"
for name in "${targets[@]}"; do
  [ -n "$name" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_one "$name" &
done
wait
[ ! -e "$logs/failed" ]

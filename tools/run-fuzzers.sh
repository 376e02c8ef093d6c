#!/usr/bin/env bash
# Runs every fuzz target the fuzz build produced, one after the other, each
# for the same time, starting from its seeds in tests/<area>/corpus/<target>/.
# What a run finds besides the seeds is kept in <build>/fuzz-corpus/<target>/;
# a crash is saved as <build>/fuzz-findings/<target>-crash-... and fails the run.
# Usage: run-fuzzers.sh BUILD [SECONDS [TARGET...]]
set -uo pipefail
build=${1:?usage: run-fuzzers.sh BUILD [SECONDS [TARGET...]]}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)  # targets may change their working folder

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/*; do [ -x "$bin" ] && targets+=("$(basename "$bin")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "No fuzz targets built in $build/fuzz."; exit 1; }

mkdir -p "$build/fuzz-findings"
failed=()
for name in "${targets[@]}"; do
  bin="$build/fuzz/$name"
  [ -x "$bin" ] || { echo "== $name: not built"; failed+=("$name"); continue; }
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  seeds=("$source_dir"/tests/*/corpus/"$name")
  [ -d "${seeds[0]}" ] || seeds=()
  log="$build/fuzz-findings/$name.log"
  echo "== $name: ${seconds} s, seeds: ${seeds[*]:-(none)}"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-findings/$name-" "$work" "${seeds[@]}" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  echo "   executions: ${runs:-?}, corpus: $(ls "$work" | wc -l) inputs, exit status $status"
  if [ $status -ne 0 ]; then
    failed+=("$name")
    grep -m3 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/   /'
    echo "   log: $log"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzzing found problems in: ${failed[*]}"; exit 1; }
echo "Fuzzing found nothing."

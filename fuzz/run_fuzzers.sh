#!/usr/bin/env bash
# Runs every fuzzer at once for the given seconds each. Each grows its own corpus in the
# build folder, starting from the seeds in fuzz/corpus/; a crash is saved there as
# artifacts/<fuzzer>/crash-... and makes this script fail, naming it.
# Usage: fuzz/run_fuzzers.sh <build folder> <seconds> [fuzzer names...]
set -uo pipefail

build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
fuzzers=("$@")
if [[ ${#fuzzers[@]} -eq 0 ]]; then
  for target in "$build"/*_fuzzer; do fuzzers+=("$(basename "$target" _fuzzer)"); done
fi

declare -A pids
for name in "${fuzzers[@]}"; do
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  [[ -f "$here/$name.dict" ]] && options+=(-dict="$here/$name.dict")
  # <fuzzer>.options: more libFuzzer flags for that fuzzer, on one line.
  if [[ -f "$here/$name.options" ]]; then
    read -ra extra <"$here/$name.options"
    options+=("${extra[@]}")
  fi
  "$build/${name}_fuzzer" "${options[@]}" "$corpus" "$here/corpus/$name" \
    >"$build/$name.log" 2>&1 &
  pids[$name]=$!
done

failed=()
for name in "${fuzzers[@]}"; do
  if wait "${pids[$name]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$')
    echo "fuzz $name: clean, ${runs:-?} inputs in ${seconds}s"
  else
    failed+=("$name")
    echo "fuzz $name: FAILED; log $build/$name.log, input saved in $build/artifacts/$name/" >&2
    grep -E -m 5 'ERROR|property broken|runtime error' "$build/$name.log" >&2
  fi
done
[[ ${#failed[@]} -eq 0 ]]

#!/usr/bin/env bash
# Runs every fuzzer once over each seed in fuzz/corpus/<fuzzer>/, no fuzzing: the same
# inputs every time, so the outcome cannot change from one run to the next. A failing seed
# makes this script fail, naming the fuzzer and its log.
# Usage: fuzz/replay_corpora.sh <build folder> [fuzzer names...]
set -uo pipefail

build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
fuzzers=("$@")
if [[ ${#fuzzers[@]} -eq 0 ]]; then
  for target in "$build"/*_fuzzer; do fuzzers+=("$(basename "$target" _fuzzer)"); done
fi

failed=()
for name in "${fuzzers[@]}"; do
  seeds=("$here/corpus/$name"/*)
  log="$build/$name.replay.log"
  if [[ ! -f ${seeds[0]} ]]; then
    failed+=("$name")
    echo "fuzz replay $name: FAILED; no seeds in $here/corpus/$name/" >&2
  elif "$build/${name}_fuzzer" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz replay $name: clean, ${#seeds[@]} seeds"
  else
    failed+=("$name")
    echo "fuzz replay $name: FAILED; log $log" >&2
    grep -E 'Running:' "$log" | tail -1 >&2  # the seed it failed on
    grep -E -m 5 'ERROR|property broken|runtime error' "$log" >&2
  fi
done
[[ ${#failed[@]} -eq 0 ]]

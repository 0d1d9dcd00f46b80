#!/usr/bin/env bash
# `make lint`: clang-tidy (the checks of .clang-tidy) and cppcheck over the program, its tools,
# tests and benchmarks, and the fuzzers. They read the compile commands of builds of their own,
# configured and never built: build-lint/ (GCC, as the program and its tests are built) and
# build-lint/fuzz/ (clang, libFuzzer's compiler). A line per stage, every finding once, and
# the verdict last; the tools' whole output in build-lint/lint.log.
# Usage: scripts/lint.sh   (from the project folder; JOBS sets how many run at once)
set -uo pipefail

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
root=$PWD
build=$root/build-lint
log=$build/lint.log
mkdir -p "$build"
: >"$log"
findings=$(mktemp -d "${TMPDIR:-/tmp}/kelvor-lint.XXXXXX")
trap 'rm -rf "$findings"' EXIT

echo "make lint: the full log is $log"

configure() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON &&
    cmake -S fuzz -B "$build/fuzz" -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
}
printf '\n===== configuring\n' >>"$log"
if ! configure >>"$log" 2>&1; then
  tail -n 20 "$log"
  echo "make lint: the builds could not be configured: FAILED"
  exit 2
fi

# The findings in a tool's output, colours taken out, each once: clang-tidy says a header's
# finding in every file that includes it, and under the include root's path
# (build-lint/include_roots/<layer>/...) where the layer's own folder is meant.
collect() {
  sed -E 's/\x1b\[[0-9;]*m//g' |
    grep -E '^/[^ :]+:[0-9]+:([0-9]+:)? (warning|error|performance|portability|style|information):' |
    while IFS= read -r line; do
      printf '%s:%s\n' "$(realpath --relative-to="$root" "${line%%:*}")" "${line#*:}"
    done | sort -u
}

# Says a tool's count of findings in a line; a tool that failed with none to show (it could
# not run) counts as a finding.
count() {
  local label=$1 status=$2 file=$3
  if [[ $status -ne 0 && ! -s $file ]]; then
    echo "$label did not run to the end (see the log)" >"$file"
  fi
  local found
  found=$(wc -l <"$file")
  case $found in
    0) echo "$label: clean" ;;
    1) echo "$label: 1 finding" ;;
    *) echo "$label: $found findings" ;;
  esac
}

# The program's own files only: the generated sources in the build trees are no one's to fix.
ours="^$root/(src|tests|bench)/"
fuzzers="^$root/fuzz/"

tidy() {
  run-clang-tidy -clang-tidy-binary clang-tidy -p "$build" -j "$jobs" -quiet "$ours" &&
    run-clang-tidy -clang-tidy-binary clang-tidy -p "$build/fuzz" -j "$jobs" -quiet \
      "$fuzzers"
}
printf '\n===== clang-tidy\n' >>"$log"
tidy 2>&1 | tee -a "$log" | collect >"$findings/clang-tidy"
count clang-tidy "${PIPESTATUS[0]}" "$findings/clang-tidy"

# cppcheck loads every file of a compile database: it gets one of the files it is to read.
source_commands() {
  mkdir -p "$2"
  python3 -c '
import json, re, sys
commands = json.load(open(sys.argv[1]))
json.dump([c for c in commands if re.match(sys.argv[3], c["file"])], open(sys.argv[2], "w"))
' "$1/compile_commands.json" "$2/compile_commands.json" "$3"
}
# googletest: its macros, which cppcheck cannot read as code; posix: what the system's calls
# open and close.
cppcheck_over() {
  cppcheck --project="$1/compile_commands.json" --enable=warning,performance,portability \
    --library=googletest --library=posix --inline-suppr \
    --suppressions-list="$root/.cppcheck-suppressions" --error-exitcode=1 --quiet -j "$jobs" \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]'
}
cppcheck_all() {
  source_commands "$build" "$build/cppcheck" "$ours" &&
    source_commands "$build/fuzz" "$build/cppcheck-fuzz" "$fuzzers" &&
    { cppcheck_over "$build/cppcheck"; local status=$?; cppcheck_over "$build/cppcheck-fuzz" &&
      return "$status"; }
}
printf '\n===== cppcheck\n' >>"$log"
cppcheck_all 2>&1 | tee -a "$log" | collect >"$findings/cppcheck"
count cppcheck "${PIPESTATUS[0]}" "$findings/cppcheck"

tidy_found=$(wc -l <"$findings/clang-tidy")
cppcheck_found=$(wc -l <"$findings/cppcheck")
if [[ $tidy_found -ne 0 || $cppcheck_found -ne 0 ]]; then
  echo
  cat "$findings/clang-tidy" "$findings/cppcheck"
  echo
  echo "The full log: $log"
  echo "make lint: $tidy_found clang-tidy and $cppcheck_found cppcheck findings: FAILED"
  exit 1
fi
echo "make lint: clang-tidy and cppcheck: clean"

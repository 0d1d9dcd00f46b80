#!/usr/bin/env bash
# `make test`, quietly: the test build, every test, the fuzz build and its seed replay, each
# a stage whose output goes to one log. The terminal gets a line per stage (its progress on
# that one line when it is a terminal); on a failure the failing tests' names and output, or
# a build's messages; the counts and the verdict come last.
# Usage: scripts/run-tests.sh   (from the project folder; make passes JOBS and CMAKE_FLAGS on
# to the builds it calls through MAKEFLAGS, and TEST_DIR and FUZZ_DIR, the build folders,
# other than build-test and build-fuzz for ARCH)
set -uo pipefail

make_cmd=${MAKE:-make}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
test_dir=${TEST_DIR:-build-test}
fuzz_dir=${FUZZ_DIR:-build-fuzz}
mkdir -p "$test_dir"
log=$PWD/$test_dir/make-test.log
: >"$log"
stage_output=$(mktemp "${TMPDIR:-/tmp}/kelvor-test-stage.XXXXXX")
trap 'rm -f "$stage_output"' EXIT
[[ -t 1 ]] && on_terminal=1 || on_terminal=0

echo "make test: the full log is $log"

# Progress of a stage on one line: a build's percentage, the tests done so far. Off a
# terminal nothing: the stage's own line says when it is done.
progress() {
  local label=$1
  if [[ $on_terminal -eq 0 ]]; then
    cat >/dev/null
    return
  fi
  awk -v label="$label" '
    match($0, /^\[ *[0-9]+%\]/) { printf "\r\033[K%s %s", label, substr($0, RSTART, RLENGTH); fflush() }
    match($0, /^ *[0-9]+\/[0-9]+ Test/) { split($1, n, "/"); printf "\r\033[K%s %s/%s", label, n[1], n[2]; fflush() }
  '
  printf '\r\033[K'
}

# Runs a stage: its output into the log (under a heading) and the stage's file; its progress
# on the terminal; then "LABEL: done" or "LABEL: FAILED". Returns the stage's status.
run_stage() {
  local label=$1
  shift
  printf '\n===== %s: %s\n' "$label" "$*" >>"$log"
  "$@" 2>&1 | tee -a "$log" | tee "$stage_output" | progress "$label"
  local status=${PIPESTATUS[0]}
  if [[ $status -eq 0 ]]; then echo "$label: done"; else echo "$label: FAILED"; fi
  return "$status"
}

# A build's messages without its progress lines: the warnings and errors it stopped on.
build_messages() {
  grep -v -E '^\[ *[0-9]+%\] (Building|Linking|Built target|Generating|Automatic|Running)|^-- ' \
    "$stage_output" | grep -v -E '^g?make(\[[0-9]+\])?: \*\*\* |^Consolidate compiler'
}

build_failed() {
  echo
  build_messages
  echo
  echo "The full log: $log"
  echo "make test: $1 failed (its messages above): FAILED"
  exit 2
}

run_stage "building the tests" "$make_cmd" --no-print-directory test-build ||
  build_failed "the test build"

run_stage "running the tests" sh -c "cd $test_dir && exec ctest --output-on-failure -j $jobs"
tests_status=$?
tests_output=$(cat "$stage_output")
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' <<<"$tests_output")
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
# ctest's list of the tests that did not run: "  12 - Name (Skipped)", each with its reason
# in the test's own output.
skipped_list=$(sed -n '/^The following tests did not run:/,/^$/p' <<<"$tests_output" |
  grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+[0-9]+ - //; s/  # GetParam\(\) = [^ ]*//')
skipped=$(grep -c . <<<"$skipped_list")

run_stage "building the fuzzers" "$make_cmd" --no-print-directory fuzz-build ||
  build_failed "the fuzz build"
run_stage "replaying the fuzz seeds" fuzz/replay_corpora.sh "$fuzz_dir"
fuzz_status=$?
fuzz_output=$(cat "$stage_output")
fuzzers=$(grep -c -E '^fuzz replay [^ ]+: ' <<<"$fuzz_output")
fuzz_failed=$(grep -c -E '^fuzz replay [^ ]+: FAILED' <<<"$fuzz_output")
seeds=$(sed -n -E 's/^fuzz replay [^ ]+: clean, ([0-9]+) seeds$/\1/p' <<<"$fuzz_output" |
  awk '{ s += $1 } END { print s + 0 }')

if [[ $tests_status -ne 0 ]]; then
  # Each failing test's block of ctest's output: its status line and what it wrote, up to the
  # next test's line or the summary.
  echo
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      shown = ($0 !~ / Passed +[0-9.]+ sec$/)
      # "12/479 Test #129: NAME  # GetParam() = X .....***Failed  0.06 sec", shortened
      sub(/^ *[0-9]+\/[0-9]+ Test +/, "")
      sub(/  # GetParam\(\) = [^ ]*/, "")
      gsub(/ ?\.\.\.+ ?/, " ")
    }
    /^ +Start +[0-9]+: / { next }  # a test started, not one ended
    /^[0-9]+% tests passed, / { exit }
    shown { print }
  ' <<<"$tests_output"
  echo
  sed -n '/^The following tests FAILED:/,$p' <<<"$tests_output" |
    grep -v -E '^Errors while running CTest|^Output from these tests|^Use "--rerun-failed' |
    sed -E 's/  # GetParam\(\) = [^ ]*//'
fi
if [[ $fuzz_status -ne 0 ]]; then
  echo
  grep -v -E ': clean, [0-9]+ seeds$' <<<"$fuzz_output"
fi

if [[ $skipped -gt 0 ]]; then
  echo
  echo "Skipped (the reason is in each test's output in the log):"
  sed 's/^/  /' <<<"$skipped_list"
fi
echo
skipped_words=""
[[ $skipped -gt 0 ]] && skipped_words=" ($skipped skipped)"
if [[ $tests_status -eq 0 && $fuzz_status -eq 0 && -n $summary ]]; then
  echo "make test: ${total} tests${skipped_words} and $fuzzers fuzz replays ($seeds seeds): passed"
  exit 0
fi
echo "The full log: $log"
echo "make test: ${failed:-?} of ${total:-?} tests${skipped_words} and $fuzz_failed of $fuzzers fuzz replays failed: FAILED"
exit 1

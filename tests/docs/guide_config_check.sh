#!/usr/bin/env bash
# Checks that the coordinators' guide shows the example configuration the tests run: the
# fenced block after the guide's line naming the example is the example file, line for line.
# usage: guide_config_check.sh GUIDE EXAMPLE
set -uo pipefail
guide=$1
example=$2
name=$(basename "$example")
shown=$(awk -v marker="<!-- The block below is examples/$name" '
  index($0, marker) == 1 { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$guide")
if [[ -z $shown ]]; then
  echo "$guide: no block after a line starting \"<!-- The block below is examples/$name\"" >&2
  exit 1
fi
if ! diff <(printf '%s\n' "$shown") "$example" >&2; then
  echo "$guide: the block shown is not $example (< the guide, > the file)" >&2
  exit 1
fi

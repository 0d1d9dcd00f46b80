#!/usr/bin/env bash
# Checks a man page: mandoc's and groff's lint say nothing, the title line carries a real date
# and the program's version, and the sections come in the order of man-pages(7).
# usage: man_page_check.sh PAGE VERSION
set -uo pipefail
page=$1
version=$2
status=0
fail() { echo "$page: $*" >&2; status=1; }

lint=$(mandoc -Tlint "$page" 2>&1)
lint_status=$?
[[ -z $lint && $lint_status -eq 0 ]] || fail "mandoc -Tlint (status $lint_status): $lint"
warnings=$(groff -ww -man -z "$page" 2>&1)
groff_status=$?
[[ -z $warnings && $groff_status -eq 0 ]] || fail "groff -ww -man -z (status $groff_status): $warnings"

# .TH NAME SECTION DATE SOURCE MANUAL
title=$(grep -m1 '^\.TH ' "$page")
date=$(sed -E 's/^\.TH +[^ ]+ +[^ ]+ +"?([^" ]+)"?.*/\1/' <<<"$title")
[[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && [[ $(date -d "$date" +%F 2>/dev/null) == "$date" ]] ||
  fail "the title line's date is no YYYY-MM-DD date: $title"
[[ $title == *"\"KELVOR $version\""* ]] || fail "the title line does not say \"KELVOR $version\": $title"

order=(NAME SYNOPSIS CONFIGURATION DESCRIPTION OPTIONS "EXIT STATUS" "RETURN VALUE" ERRORS
       ENVIRONMENT FILES VERSIONS ATTRIBUTES STANDARDS HISTORY NOTES CAVEATS BUGS EXAMPLES
       AUTHORS "REPORTING BUGS" COPYRIGHT "SEE ALSO")
last=-1
while IFS= read -r heading; do
  heading=${heading#.SH }
  heading=${heading//\"/}
  rank=-1
  for i in "${!order[@]}"; do [[ ${order[i]} == "$heading" ]] && rank=$i; done
  if ((rank < 0)); then
    fail "section $heading is none of man-pages(7)'s: make it a subsection (.SS)"
  elif ((rank <= last)); then
    fail "section $heading comes after ${order[last]}"
  else
    last=$rank
  fi
done < <(grep '^\.SH ' "$page")
exit $status

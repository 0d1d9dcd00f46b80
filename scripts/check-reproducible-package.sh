#!/usr/bin/env bash
# Builds the package a second time from a copy of the sources in another folder, with the same
# SOURCE_DATE_EPOCH, and checks the two .deb files are the same bytes: nothing of the build's
# folder, time or umask may reach the package. Run by `make package` after its own build.
# Usage: scripts/check-reproducible-package.sh NETWORK JOBS   (from the project folder)
set -euo pipefail

network=$1
jobs=$2
shopt -s nullglob
built=(build/*.deb)
[[ ${#built[@]} -eq 1 ]] || { echo "check-reproducible-package: expected one .deb in build/" >&2; exit 1; }
first=${built[0]}

# The copy: the files git knows of (tracked, or new and not ignored), else everything but the
# build folders; under a path of another length, so a path left in a file would show.
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvor-second-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/sources-copied-elsewhere
mkdir "$copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -c 2>/dev/null | tar -x -C "$copy"
else
  tar -c --exclude='./build*' . | tar -x -C "$copy"
fi

# The network folder as the first build had it: inside the sources, the copy's own.
network_path=$(realpath "$network")
case $network_path in
  "$PWD"/*) network=${network_path#"$PWD"/} ;;
  *) network=$network_path ;;
esac

echo "Building the package again in $copy to check it is reproducible (log $work/build.log)"
if ! make -C "$copy" --no-print-directory package NETWORK="$network" JOBS="$jobs" PACKAGE_CHECK=off \
    >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  echo "check-reproducible-package: the second build failed" >&2
  trap - EXIT
  exit 1
fi
second=("$copy"/build/*.deb)
sums=$(sha256sum "$first" "${second[0]}")
echo "$sums"
if cmp -s "$first" "${second[0]}"; then
  echo "The package is reproducible: both builds give the same bytes."
  exit 0
fi
# Where they differ, for whoever mends it: the control fields, the file list, each file.
echo "The two builds differ:" >&2
mkdir "$work/a" "$work/b"
dpkg-deb -R "$first" "$work/a"
dpkg-deb -R "${second[0]}" "$work/b"
diff -r "$work/a" "$work/b" >&2 || true
diff <(dpkg-deb -c "$first") <(dpkg-deb -c "${second[0]}") >&2 || true
exit 1

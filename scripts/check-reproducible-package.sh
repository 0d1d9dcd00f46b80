#!/usr/bin/env bash
# Builds the package a second time from a copy of the sources in another folder, with the same
# SOURCE_DATE_EPOCH, and checks that each .deb is the same bytes both times: nothing of the
# build's folder, time or umask may reach the package. Run by `make package` after its own
# build. The packages a build made are the ones its build/packages-made.txt names (CPack's
# post-build script cmake/PackageFileList.cmake writes it): build/ also keeps the packages of
# other networks and earlier versions built in the same tree.
# Usage: scripts/check-reproducible-package.sh NETWORK JOBS [BUILD_DIR]   (from the project
# folder; BUILD_DIR is build unless given: build-ARCH for ARCH, taken from the environment)
set -euo pipefail

network=$1
jobs=$2
build_dir=${3:-build}

# The packages a build in FOLDER made, one path a line.
packages_made() {
  local list=$1/$build_dir/packages-made.txt name
  [[ -s $list ]] || { echo "check-reproducible-package: $list is missing: did cpack run?" >&2; return 1; }
  while IFS= read -r name; do echo "$1/$build_dir/$name"; done <"$list"
}
made=$(packages_made .) || exit 1
mapfile -t built <<<"$made"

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
if ! make -C "$copy" --no-print-directory package NETWORK="$network" JOBS="$jobs" PACKAGE_CHECK=off ARCH="${ARCH:-}" \
    >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  echo "check-reproducible-package: the second build failed" >&2
  trap - EXIT
  exit 1
fi
made=$(packages_made "$copy") || exit 1
mapfile -t second <<<"$made"
names() { local p; for p in "$@"; do basename "$p"; done | sort; }
if [[ $(names "${built[@]}") != $(names "${second[@]}") ]]; then
  echo "check-reproducible-package: the two builds made different packages:" >&2
  diff <(names "${built[@]}") <(names "${second[@]}") >&2 || true
  exit 1
fi

# Where two packages differ, for whoever mends it: the control fields, the file list, each file.
differing=0
for first in "${built[@]}"; do
  other=$copy/$build_dir/$(basename "$first")
  sha256sum "$first" "$other"
  cmp -s "$first" "$other" && continue
  differing=1
  echo "The two builds of $(basename "$first") differ:" >&2
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  dpkg-deb -R "$first" "$work/a"
  dpkg-deb -R "$other" "$work/b"
  diff -r "$work/a" "$work/b" >&2 || true
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$other") >&2 || true
done
[[ $differing -eq 0 ]] || exit 1
echo "The package is reproducible: both builds give the same bytes."

#!/usr/bin/env bash
# Installs the Debian packages the build needs (with --test, the tests too; with --fuzz, the
# fuzzers; with --package, the Debian package; with --lint, the static checks), asking apt
# only for what is missing. With --arch arm64 or --arch armhf after the mode, for a build for
# that machine on this one: Debian's cross compiler, that architecture's libraries beside
# this machine's (multiarch), and for the tests qemu-user to run its programs.
set -euo pipefail

mode=${1:-}
arch=
if [[ ${2:-} == --arch ]]; then
  arch=${3:-}
  case $arch in
    arm64|armhf) ;;
    *) echo "install-deps: --arch takes arm64 or armhf" >&2; exit 2 ;;
  esac
fi

packages=(g++ cmake make pkg-config libncurses-dev libcups2-dev)
# The fuzzers: clang with libFuzzer and its sanitizer runtimes, of the release's own clang
# version (14 on Debian 12, 19 on Debian 13).
fuzz_packages=(clang libclang-rt-dev)
# locales: localedef and the IBM437 character map, for the code page 437 terminal tests.
# mandoc and groff-base: the man page's lint check.
# strace: the start-up system calls that make bench counts.
# shellinabox, chromium, chromium-driver, nlohmann-json3-dev, fonts-dejavu-core: applying in a
# browser (the web terminal, the browser and its WebDriver, JSON for WebDriver's answers, the
# monospace font shellinabox's page asks for first, which has the frames' and shades' glyphs).
# systemd, inetutils-telnetd, inetutils-telnet, openssh-server, openssh-client: applying over
# telnet and SSH (systemd-socket-activate, which needs no systemd running, accepts for
# telnetd as the shipped socket unit does, and systemd-analyze checks the units; the real
# telnet and ssh clients call).
test_packages=(googletest libgtest-dev libvterm-dev cups-daemon locales mandoc groff-base binkd crashmail
               strace shellinabox chromium chromium-driver nlohmann-json3-dev fonts-dejavu-core
               systemd inetutils-telnetd inetutils-telnet openssh-server openssh-client)
# The BBS the door tests run (ENiGMA½, from its bundle beside the project or at
# KELVOR_BBS_BUNDLE): python3 for node-gyp and libvips-dev for the image package it builds.
# Node.js (20 or later, with npm) is not among Debian 12's packages: without it the tests say
# so and skip.
bbs_bundle=${KELVOR_BBS_BUNDLE:-$(cd "$(dirname "$0")/.." && pwd)/../shared/bbs}
[[ -f $bbs_bundle/enigma-overlay.tar.gz ]] && test_packages+=(python3 libvips-dev)
case "$mode" in
  --test) packages+=("${test_packages[@]}" "${fuzz_packages[@]}") ;;
  --fuzz) packages+=("${fuzz_packages[@]}") ;;
  # clang-tidy (with run-clang-tidy) and cppcheck read the compile commands of the
  # tests' and the fuzzers' builds, which need those builds' packages to be configured.
  --lint) packages+=("${test_packages[@]}" "${fuzz_packages[@]}" clang-tidy cppcheck) ;;
  # dpkg-dev: dpkg-shlibdeps for the package's library dependencies and dpkg-buildflags for
  # its hardening; file: CPack's look at which files are programs; lintian: the package's
  # check.
  --package) packages+=(dpkg-dev file lintian) ;;
esac

# A build for another architecture: Debian's cross compiler and that architecture's own
# libraries the program links (their -dev packages, beside this machine's); for the tests,
# the libraries the tests link and the fuzzers' runtime, and the emulator that runs the tests
# and, through binfmt_misc, every program they start.
cross_packages=(libncurses-dev libcups2-dev)
# The sanitizers' and the C++ runtime's shared libraries, where the tests' programs find them
# (the cross compiler's own copies are for linking).
cross_test_packages=(libgtest-dev libvterm-dev libasan8 libubsan1 libstdc++6)
if [[ -n $arch ]]; then
  packages+=("crossbuild-essential-$arch" "${cross_packages[@]/%/:$arch}")
  if [[ $mode == --test || $mode == --fuzz ]]; then
    packages+=(qemu-user-static "${cross_test_packages[@]/%/:$arch}")
  fi
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# The packages of the list that are not installed.
missing_of() {
  local package
  for package; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$package"
    fi
  done
}

# Installs the packages named, which are missing.
install_packages() {
  local missing=("$@")
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2; exit 1; }
    sudo -v  # any password is asked for here, on the terminal, not inside the log
  fi
  # apt's own output goes to a log, kept for a look afterwards; the terminal gets one line,
  # and the log's end should apt fail.
  local log
  log=$(mktemp --suffix=.log "${TMPDIR:-/tmp}/kelvor-install-deps.XXXXXX")
  # The servers' packages start their daemons at once (shellinabox a login page on every
  # interface, openssh-server sshd on port 22, inetutils-telnetd's inetd) and at every boot;
  # the tests start their own on 127.0.0.1, so the ones installed here stay off: a
  # policy-rc.d refuses their start during the install (where none is in place already), and
  # their boot start is disabled after.
  local policy=/usr/sbin/policy-rc.d quiet_services=() pair
  for pair in shellinabox:shellinabox openssh-server:ssh inetutils-telnetd:inetutils-inetd; do
    if [[ " ${missing[*]} " == *" ${pair%%:*} "* ]]; then quiet_services+=("${pair#*:}"); fi
  done
  if [[ ${#quiet_services[@]} -gt 0 && ! -e $policy ]]; then
    local alternatives
    alternatives=$(IFS='|'; echo "${quiet_services[*]}")
    printf '%s\n' '#!/bin/sh' '# kelvor install-deps: no test server starts during its install.' \
      "for argument; do case \"\$argument\" in $alternatives) exit 101 ;; esac; done" \
      'exit 0' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 0755 "$policy"
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
  fi
  echo "Installing ${missing[*]} (log $log)"
  export DEBIAN_FRONTEND=noninteractive
  # Another architecture's packages are known to apt once dpkg takes that architecture.
  if [[ -n $arch ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
  fi
  if ! { "${sudo_cmd[@]}" apt-get update -q &&
         "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "Installing the packages failed; the whole log is $log" >&2
    exit 1
  fi
  local service
  for service in "${quiet_services[@]}"; do
    "${sudo_cmd[@]}" update-rc.d "$service" disable >>"$log" 2>&1
  done
}

mapfile -t missing < <(missing_of "${packages[@]}")
[[ ${#missing[@]} -eq 0 ]] || install_packages "${missing[@]}"

[[ -n $arch && ($mode == --test || $mode == --fuzz) ]] || exit 0
# The fuzzers' runtime for that architecture: of the clang installed (its unversioned
# libclang-rt-dev cannot be installed beside this machine's).
clang_version=$(clang --version | sed -n -E 's/.*clang version ([0-9]+).*/\1/p' | head -n 1)
mapfile -t missing < <(missing_of "libclang-rt-$clang_version-dev:$arch")
[[ ${#missing[@]} -eq 0 ]] || install_packages "${missing[@]}"

# The emulator of that architecture's programs, for the kernel to start them with (as
# systemd-binfmt does at boot, where it runs): binfmt_misc mounted, the emulator's entry of
# qemu-user-static registered once.
case $arch in arm64) cpu=aarch64 ;; armhf) cpu=arm ;; esac
binfmt=/proc/sys/fs/binfmt_misc
if [[ ! -e $binfmt/register ]]; then
  "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [[ ! -e $binfmt/qemu-$cpu ]]; then
  "${sudo_cmd[@]}" tee "$binfmt/register" </usr/lib/binfmt.d/qemu-$cpu.conf >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages the build needs (with --test, the tests too; with --fuzz, the
# fuzzers; with --package, the Debian package; with --lint, the static checks), asking apt
# only for what is missing.
set -euo pipefail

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
case "${1:-}" in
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

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2; exit 1; }
  sudo_cmd=(sudo)
  sudo -v  # any password is asked for here, on the terminal, not inside the log
fi
# apt's own output goes to a log, kept for a look afterwards; the terminal gets one line, and
# the log's end should apt fail.
log=$(mktemp --suffix=.log "${TMPDIR:-/tmp}/kelvor-install-deps.XXXXXX")
# The servers' packages start their daemons at once (shellinabox a login page on every
# interface, openssh-server sshd on port 22, inetutils-telnetd's inetd) and at every boot;
# the tests start their own on 127.0.0.1, so the ones installed here stay off: a
# policy-rc.d refuses their start during the install (where none is in place already), and
# their boot start is disabled after.
policy=/usr/sbin/policy-rc.d
quiet_services=()
for pair in shellinabox:shellinabox openssh-server:ssh inetutils-telnetd:inetutils-inetd; do
  if [[ " ${missing[*]} " == *" ${pair%%:*} "* ]]; then quiet_services+=("${pair#*:}"); fi
done
if [[ ${#quiet_services[@]} -gt 0 && ! -e $policy ]]; then
  alternatives=$(IFS='|'; echo "${quiet_services[*]}")
  printf '%s\n' '#!/bin/sh' '# kelvor install-deps: no test server starts during its install.' \
    "for argument; do case \"\$argument\" in $alternatives) exit 101 ;; esac; done" \
    'exit 0' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 0755 "$policy"
  trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
fi
echo "Installing ${missing[*]} (log $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -q &&
       "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "Installing the packages failed; the whole log is $log" >&2
  exit 1
fi
for service in "${quiet_services[@]}"; do
  "${sudo_cmd[@]}" update-rc.d "$service" disable >>"$log" 2>&1
done

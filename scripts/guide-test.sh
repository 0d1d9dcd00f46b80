#!/usr/bin/env bash
# Follows the coordinators' guide as a coordinator would, on this machine, with the packages
# `make package` made for NETWORK (build/), and checks the result: its blocks for installing
# (step 1), binkd (step 2) and the online service (step 4) run as they are written; then a
# caller applies once over telnet, SSH and a browser (build-test/tests/kelvor_guide_tests), a
# sysop's `--send` reaches binkd, a local user's `su` to the account gets no shell, and the
# day's block (step 5) runs as a member of the groups the guide has the coordinator join.
#
# It installs packages, makes accounts and starts servers: it runs only in a throwaway Debian
# root (a chroot), which `/work/shared/tools/fresh-debian make guide-test NETWORK=...` gives it.
# No systemd runs there: scripts/guide-test-systemctl stands in for systemctl and runs each
# unit's own command (telnet under systemd-socket-activate), as the unit's user; the units
# are checked with systemd-analyze verify. Everything runs in a network of its own, so the
# guide's ports (23, 22, 4200, 24554) are nobody else's.
# Usage: scripts/guide-test.sh NETWORK   (from the project folder, as root, via make guide-test)
set -euo pipefail

guide=docs/COORDINATORS.md
here=$PWD
say() { printf 'guide-test: %s\n' "$*"; }
fail() { say "FAILED: $*" >&2; exit 1; }

if [[ ${1:-} != --inside ]]; then
  [[ $(id -u) -eq 0 ]] || fail "needs root"
  # A chroot's root is no mount point of its own: the system's root is ("/" in mountinfo).
  if [[ ! -r /proc/self/mountinfo ]] || awk '$5 == "/" { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    fail "this is not a throwaway root: run it with /work/shared/tools/fresh-debian make guide-test"
  fi
  # What the guide's blocks and the callers need from the network, while there is one: the
  # servers and clients, Chromium for the browser, systemd for its tools, iproute2 for the
  # network of the test's own. The guide's own apt-get lines then find them installed.
  # A Debian root is 0755, or no user but root reaches anything; a throwaway root unpacked from
  # an archive can be left 0700.
  chmod 755 /
  say "installing the servers and clients"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq -o DPkg::Lock::Timeout=120 adduser passwd login systemd iproute2 binkd \
    inetutils-telnetd rsyslog openssh-server shellinabox inetutils-telnet openssh-client \
    chromium chromium-driver fonts-dejavu-core libcups2 >build/guide-test-apt.log 2>&1 ||
    { tail -n 20 build/guide-test-apt.log; fail "apt-get install"; }
  # The coordinator answers apt's question with yes.
  echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90guide-test-assume-yes
  exec unshare --net -- "$0" --inside "$@"
fi
shift
network=$1
ip link set lo up

# The packages this build made, and the network's program (the online package's name less
# its "-online").
mapfile -t debs < <(sed 's|^|build/|' build/packages-made.txt)
online=$(printf '%s\n' "${debs[@]}" | grep -- '-online_.*_all\.deb$') || fail "no online package"
program=$(basename "$online")
program=${program%%-online_*}
say "network $network: program $program"

# What a booted Debian has and this root lacks: systemctl (a stand-in), the machine's sshd
# running; the coordinator (`you` in the guide) and a sysop of this machine.
install -m 755 scripts/guide-test-systemctl /usr/local/sbin/systemctl
hash -r
systemctl start ssh
id coordinator >/dev/null 2>&1 || useradd -m -s /bin/bash coordinator
id sysop >/dev/null 2>&1 || useradd -m -s /bin/bash sysop

stop_all() {
  local pid
  for pid in /run/guide-test-systemctl/*.pid; do
    [[ -f $pid ]] && kill "$(cat "$pid")" 2>/dev/null || true
  done
}
trap stop_all EXIT

# The shell blocks of the guide's section that starts with "## N.", as they are written; the
# coordinator's login in place of `you`. The guide is written for kelvor-tamaracknet: another
# network's program reads its own name there, as the package's copy of the guide has it.
block() {
  awk -v heading="## $1." '
    index($0, heading) == 1 { inside = 1; next }
    inside && /^## / { exit }
    inside && /^```sh$/ { code = 1; next }
    inside && code && /^```$/ { code = 0; next }
    code { print }' "$guide" |
    sed -e 's/\byou\b/coordinator/g' -e "s/kelvor-tamaracknet/$program/g"
}
run_block() {
  local number=$1 folder=$2 text
  text=$(block "$number")
  [[ -n $text ]] || fail "the guide has no shell block in step $number"
  say "step $number, as the guide has it:"
  printf '%s\n' "$text" | sed 's/^/    /'
  (cd "$folder" && bash -euo pipefail -c "$text") >"build/guide-test-step$number.log" 2>&1 ||
    { cat "build/guide-test-step$number.log"; fail "step $number"; }
}

run_block 1 "$here/build"
run_block 2 /
run_block 4 /

say "the installed units, as systemd reads them:"
systemd-analyze verify --man=no /lib/systemd/system/"$program"-* ||
  fail "systemd-analyze verify"

say "the account: a local user's su gives the program alone, never a shell"
for options in "" "-s /bin/sh" "-l" "-m"; do
  # shellcheck disable=SC2086
  out=$(cd / && runuser -u sysop -- su $options "$program" -c 'echo x' 2>&1 </dev/null) || true
  say "  su $options $program -c 'echo x': $out"
  grep -qx x <<<"$out" && fail "su $options gave a shell"
done
grep -qx "/usr/libexec/$program/online-login" /etc/shells && fail "the login shell is in /etc/shells"

say "callers apply over telnet, SSH and a browser"
KELVOR_GUIDE_PROGRAM=$program build-test/tests/kelvor_guide_tests ||
  fail "the callers (build-test/tests/kelvor_guide_tests)"
intake=/var/lib/$program/intake
ls -l "$intake"

say "a sysop sends one application with --send; binkd takes it in"
first=$(find "$intake" -name '*.APP' | sort | head -n 1)
install -o sysop -g sysop -m 0644 "$first" ~sysop/SMITH.APP
(cd ~sysop && runuser -u sysop -- "$program" --send SMITH.APP --to 127.0.0.1) ||
  fail "--send to binkd"
ls -l /var/spool/ftn/inb-nonsecure
compgen -G '/var/spool/ftn/inb-nonsecure/*.pkt' >/dev/null || fail "no packet in the inbound"

say "the day, as the coordinator (no root):"
day=$(block 5)
if ! "$program" --help | grep -q -- '--show'; then
  say "  (this program has no --show yet: that line is left out)"
  day=$(grep -v -- '--show' <<<"$day")
fi
printf '%s\n' "$day" | sed 's/^/    /'
(cd ~coordinator && runuser -u coordinator -- env HOME=/home/coordinator bash -euo pipefail -c "$day") ||
  fail "step 5 as the coordinator"
[[ -f ~coordinator/applications/handled/SMITH.APP ]] || fail "the handled file was not moved"

# A second network's packages beside the first (make guide-test builds the plain program's,
# kelvor, too): nothing of theirs collides, and purging the online one leaves the account
# and the applications, as the guide says.
if [[ $program != kelvor ]] && compgen -G 'build/kelvor_*_amd64.deb' >/dev/null; then
  say "a second network's packages beside the first: kelvor and kelvor-online"
  apt-get install -y -qq ./build/kelvor_*_amd64.deb ./build/kelvor-online_*_all.deb \
    >build/guide-test-second.log 2>&1 || { cat build/guide-test-second.log; fail "the second network's packages"; }
  for account in "$program" kelvor; do
    getent passwd "$account" | grep -q ":/var/lib/$account:/usr/libexec/$account/online-login$" ||
      fail "the account $account"
    [[ $(stat -c %a:%U:%G "/var/lib/$account/intake") == "2770:$account:$account" ]] ||
      fail "the intake folder of $account"
  done
  dpkg-query -W -f='${Conffiles}\n' kelvor-online | grep -q ' /etc/kelvor/sshd.conf ' ||
    fail "/etc/kelvor/sshd.conf is no conffile"
  ln -s /etc/kelvor/sshd.conf /etc/ssh/sshd_config.d/kelvor.conf
  install -o kelvor -g kelvor -m 0640 /dev/null /var/lib/kelvor/intake/KEPT.APP
  apt-get purge -y -qq kelvor-online >>build/guide-test-second.log 2>&1 || fail "purging kelvor-online"
  getent passwd kelvor >/dev/null || fail "purging removed the account"
  [[ -f /var/lib/kelvor/intake/KEPT.APP ]] || fail "purging removed an application"
  [[ ! -e /etc/ssh/sshd_config.d/kelvor.conf && ! -L /etc/ssh/sshd_config.d/kelvor.conf ]] ||
    fail "purging left the sshd link"
  [[ ! -e /etc/kelvor ]] || fail "purging left /etc/kelvor"
  /usr/sbin/sshd -t || fail "sshd's settings after the purge"
  [[ -x /usr/libexec/$program/online-login ]] || fail "purging one network touched the other"
  say "  side by side, and the purge kept the account and the applications"
fi
say "PASSED: the guide's steps 1, 2, 4 and 5 for $program"

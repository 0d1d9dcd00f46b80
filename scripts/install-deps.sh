#!/usr/bin/env bash
# Installs the Debian packages the build (and, with --test, the tests) need,
# asking apt only for what is missing.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev libcups2-dev)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(googletest libgtest-dev libvterm-dev cups-daemon)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

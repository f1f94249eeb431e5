#!/usr/bin/env bash
# Installs the Debian packages ustconv builds and tests with, when missing.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libcli11-dev qt6-base-dev libbenchmark-dev
          clang libclang-rt-14-dev xvfb xauth x11-utils dpkg-dev)
if [ "${1:-}" = "--runtime-only" ]; then
  packages=(cmake ninja-build g++ libcli11-dev qt6-base-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Cross-builds the command line for Windows (mingw-w64) with its unit tests
# and runs them, the command-line tests and a comparison with the Linux
# build under Wine. Installs what is missing (Debian 12, as root or sudo).
#   scripts/test-windows.sh [LINUX_USTCONV]
# LINUX_USTCONV: the Linux build to compare with (default build-test's, as
# scripts/test.sh leaves it; built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

packages=(cmake ninja-build python3 g++ g++-mingw-w64-x86-64-posix wine wine64 googletest libcli11-dev groff-base
          libgtest-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$root/build-windows-deps
echo "== GoogleTest and CLI11 for the cross compiler"
if [ ! -f "$deps/prefix/lib/libgtest.a" ]; then
  # Debian's googletest package ships the sources; built here with mingw-w64.
  cmake -S /usr/src/googletest -B "$deps/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" >/dev/null
  cmake --build "$deps/googletest" -j "$jobs" >/dev/null
  cmake --install "$deps/googletest" >/dev/null
fi
# CLI11 is headers only: Debian's, seen by the cross build through a prefix
# of its own (its package config would put all of /usr/include on the path).
mkdir -p "$deps/prefix/include" "$deps/prefix/lib/cmake/CLI11"
rm -rf "$deps/prefix/include/CLI"
cp -r /usr/include/CLI "$deps/prefix/include/"
cat >"$deps/prefix/lib/cmake/CLI11/CLI11Config.cmake" <<'CONFIG'
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
set(CLI11_FOUND TRUE)
CONFIG

linux_ustconv=${1:-$root/build-test/src/cli/ustconv}
if [ ! -x "$linux_ustconv" ]; then
  echo "== Linux command line to compare with"
  cmake -S . -B build-windows-reference -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSTCONV_BUILD_GUI=OFF \
    -DUSTCONV_BUILD_TESTS=OFF >/dev/null
  cmake --build build-windows-reference -j "$jobs" --target ustconv
  linux_ustconv=$root/build-windows-reference/src/cli/ustconv
fi

echo "== Cross build"
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DUSTCONV_BUILD_GUI=OFF -DUSTCONV_WINDOWS_PREFIX="$deps/prefix" -DUSTCONV_REFERENCE_USTCONV="$linux_ustconv" >/dev/null
cmake --build build-windows -j "$jobs"
# ustconv.exe runs alone: nothing but the system's own DLLs.
dlls=$(x86_64-w64-mingw32-objdump -p build-windows/src/cli/ustconv.exe | awk '/DLL Name/ {print tolower($3)}')
for dll in $dlls; do
  case $dll in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
    *) echo "ustconv.exe needs $dll" >&2; exit 1 ;;
  esac
done

echo "== Tests under Wine"
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1 || true
# The new prefix is ready only once its first processes have ended.
wineserver -w 2>/dev/null || true

# Tests that need what Wine or Windows does not have, and why:
#   cli_file_safety  FIFOs, symbolic and hard links, chmod, and kill -TERM of
#                    POSIX processes at random points (the Windows names and
#                    refusals are in wine_cli);
#   cli_users_files  a device as destination (/dev/full), ulimit -v for running
#                    out of memory (Wine itself cannot start under it), symlinks.
# Inside the scripts that run, USTCONV_UNDER_WINE leaves out: TEMP from
# TMPDIR (Windows always sets TEMP) and the progress bar through script(1)
# (Wine redraws a terminal through a console of its own).
not_under_wine='^(cli_file_safety|cli_users_files)$'
echo "Not run under Wine (POSIX-only features): cli_file_safety cli_users_files"
# Under load Wine now and then fails to start a program at all (a test that
# "fails" in a hundredth of a second, with no output): such a test runs once
# more. A test that fails twice fails the run.
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:2 -E "$not_under_wine"
echo "Windows tests passed."

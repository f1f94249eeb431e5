#!/usr/bin/env bash
# cpack makes the package of this build and it holds what the README says:
# from a Linux build a .deb with the cmake --install layout under /usr, from
# a Windows build ustconv-VERSION-windows-x86_64.zip with the command line,
# the README, the man page as text and the licence.
#   packaging_test.sh BUILD_DIR VERSION deb|zip [gui]
set -uo pipefail
build=$1
version=$2
kind=$3
gui=${4:-}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
# Into a folder of its own, so that two runs never meet.
cpack --config "$build/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 ||
  { cat "$output/cpack.log" >&2; exit 1; }

case $kind in
  deb)
    package=$output/ustconv_${version}_amd64.deb
    [ -f "$package" ] || { ls "$output" >&2; fail "no $package"; exit 1; }
    listing=$(dpkg-deb -c "$package" | awk '{print $6}')
    expected=(./usr/bin/ustconv ./usr/share/man/man1/ustconv.1 ./usr/share/bash-completion/completions/ustconv
              ./usr/share/doc/ustconv/README.md ./usr/share/doc/ustconv/LICENSE)
    if [ -n "$gui" ]; then
      expected+=(./usr/bin/ustconv-gui ./usr/share/applications/ustconv-gui.desktop)
      for size in 16 22 24 32 48 64 128 256; do
        expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/ustconv-gui.png")
      done
    fi
    for file in "${expected[@]}"; do grep -qxF "$file" <<<"$listing" || fail "$file not in the .deb"; done
    [ "$(dpkg-deb -f "$package" Package)" = ustconv ] || fail "package name"
    [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "package version"
    [ -z "$gui" ] || dpkg-deb -f "$package" Depends | grep -q libqt6widgets6 || fail "the window's Qt is no dependency"
    # The packaged command line is the one built.
    mkdir "$output/root"
    dpkg-deb -x "$package" "$output/root"
    cmp -s <("$output/root/usr/bin/ustconv" --version) <("$build/src/cli/ustconv" --version) ||
      fail "the packaged ustconv is not this build's"
    ;;
  zip)
    package=$output/ustconv-${version}-windows-x86_64.zip
    [ -f "$package" ] || { ls "$output" >&2; fail "no $package"; exit 1; }
    folder=ustconv-${version}-windows-x86_64
    listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$package")
    expected="$folder/LICENSE.txt
$folder/README.txt
$folder/ustconv.exe
$folder/ustconv.txt"
    [ "$(sort <<<"$listing")" = "$expected" ] || fail "the zip holds: $listing"
    python3 - "$package" "$folder" <<'CHECK' || fail "the zip's files"
import sys, zipfile
archive, folder = zipfile.ZipFile(sys.argv[1]), sys.argv[2]
exe = archive.read(folder + "/ustconv.exe")
assert exe[:2] == b"MZ", "ustconv.exe is no Windows program"
manual = archive.read(folder + "/ustconv.txt").decode("utf-8")
assert "SYNOPSIS" in manual and "\x08" not in manual, "the man page is not plain text"
for name in ("README.txt", "LICENSE.txt", "ustconv.txt"):
    text = archive.read(folder + "/" + name)
    assert text.count(b"\n") == text.count(b"\r\n") > 0, name + " has no CR LF line ends"
CHECK
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "packaging: $(basename "$package") holds what it should"

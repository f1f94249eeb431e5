#!/usr/bin/env bash
# Builds ustconv in Release and converts the bundled example shows.
# Results go to ./out (or the directory given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-"$root/out"}

scripts/install-deps.sh --runtime-only
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSTCONV_BUILD_TESTS=OFF >/dev/null
cmake --build build-release
ustconv="$root/build-release/src/cli/ustconv"

mkdir -p "$out"
run() {
  echo "+ ustconv $*"
  "$ustconv" "$@"
}

# Show files to show text.
run quill-to-text examples/c0021.cue "$out/c0021.ust"
run r8-to-text examples/v0021.cue "$out/v0021.ust"

# Show text to show files, and back to text.
run text-to-quill examples/c0011.ust "$out/c0011.cue"
run quill-to-text "$out/c0011.cue" "$out/c0011.ust"
run text-to-r8 examples/v0011.ust "$out/v0011.cue"
cp examples/v0011.MIX "$out/v0011.MIX"  # the mix file is the console's own; the import writes none
run r8-to-text "$out/v0011.cue" "$out/v0011.ust"

echo
echo "Done: the converted shows and texts are in $out"
ls -l "$out"

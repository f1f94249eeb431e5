#!/usr/bin/env bash
# Takes the README's screenshots of the desktop window under a virtual X server:
#   docs/screenshots/main-window.png        the main window
#   docs/screenshots/conversion-dialog.png  the conversion dialog of "ASCII ---> Quill"
#   docs/screenshots/about-box.png          the about box
#   docs/screenshots/progress-window.png    the progress window
#   docs/screenshots/show-window.png        the show window on examples/c0021.cue
#   docs/screenshots/show-compare.png       the same show compared with its text, one level changed
# The build directory defaults to build-screenshots (USTCONV_BUILD_DIR overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${USTCONV_BUILD_DIR:-build-screenshots}
out=docs/screenshots

for tool in cmake xvfb-run xauth; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSTCONV_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target ustconv-render

mkdir -p "$out"
# A fixed screen and resolution, so that the pictures come out the same on every machine.
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -dpi 96 -nolisten tcp" \
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$build/src/gui/ustconv-render" --screenshots "$out"
echo "Screenshots written to $out:"
ls -l "$out"

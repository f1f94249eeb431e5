#!/usr/bin/env bash
# ustconv-gui --view FILE on a real X server (run under xvfb-run): for each
# example and for a generated 10 000-cue show, a window appears whose
# caption names the file and the show's form and number; with --compare B,
# both.
#   view_test.sh USTCONV_GUI EXAMPLES_DIR [MAKE_BIG_SHOW]
set -u
gui=$(realpath "$1")
examples=$(realpath "$2")
make_big_show=${3:+$(realpath "$3")}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export TEMP="$work/temp"
mkdir "$TEMP"

# Waits up to 60 s for a top-level window of that caption (a loaded machine
# may take long to start a window).
caption_appears() {
  for _ in $(seq 600); do
    xwininfo -root -children 2>/dev/null | grep -qF "\"$1\"" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

view() {
  local file=$1 caption=$2
  shift 2
  "$gui" --view "$file" "$@" >"$work/out" 2>&1 &
  pid=$!
  caption_appears "$caption" || fail "$file: no window \"$caption\": $(xwininfo -root -children 2>/dev/null | grep -o '"[^"]*"' | tr '\n' ' ') $(cat "$work/out")"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

view "$examples/c0021.cue" "c0021.cue - Quill show 002.1"
view "$examples/v0021.cue" "v0021.cue - R8 show 002.1"
view "$examples/c0011.ust" "c0011.ust - Quill show text, show 001.1"
view "$examples/v0011.ust" "v0011.ust - R8 show text, show 001.1"
view "$examples/c0011.ust" "c0011.ust - Quill show text, show 001.1  <>  v0011.ust - R8 show text, show 001.1" \
  --compare "$examples/v0011.ust"
if [ -n "$make_big_show" ]; then
  "$make_big_show" quill 10000 "$work/c0420" >/dev/null || fail "make_big_show"
  view "$work/c0420.ust" "c0420.ust - Quill show text, show 042.0"
fi

[ "$failures" -eq 0 ] && echo "all views opened"
exit $((failures > 0))

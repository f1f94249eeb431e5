#!/bin/sh
# Generated shows of both families, imported and exported: each export read
# into the show model and written back is the export byte for byte.
#   dialect_round_trip_test.sh USTCONV MAKE_BIG_SHOW DIALECT_ROUND_TRIP EXAMPLES_DIR
set -eu
ustconv=$1 make_big_show=$2 round_trip=$3 examples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for cues in 100 2000; do
  number=$(printf '%03d' $((cues % 1000)))
  "$make_big_show" quill "$cues" "c${number}1" >/dev/null
  "$ustconv" text-to-quill "c${number}1.ust" "c${number}1.cue" --quiet
  "$ustconv" quill-to-text "c${number}1.cue" "quill${cues}.ust" >/dev/null
  "$round_trip" quill "quill${cues}.ust"
  "$make_big_show" r8 "$cues" "v${number}1" >/dev/null
  "$ustconv" text-to-r8 "v${number}1.ust" "v${number}1.cue" --quiet
  "$ustconv" r8-to-text "v${number}1.cue" "r8${cues}.ust"
  "$round_trip" r8 "r8${cues}.ust"
done
# An example without its device file: every spot attribute shows as 00.
"$ustconv" text-to-quill "$examples/c0011.ust" c0011.cue --quiet
"$ustconv" quill-to-text c0011.cue c0011.ust 2>/dev/null
"$round_trip" quill c0011.ust

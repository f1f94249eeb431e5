#!/usr/bin/env bash
# Converts the example shows and generated shows of both families (100,
# 1 000 and 10 000 cues) show to show, each both ways, with two builds of
# ustconv, and says for each conversion whether the two wrote the same show
# files, byte for byte, and what the second one's check said. Not part of
# the tests: it needs an older build to compare with.
#   scripts/compare-convert.sh OLD_USTCONV [NEW_USTCONV]
# NEW_USTCONV defaults to build/src/cli/ustconv; the shows are made with
# the build's make_big_show (built with the tests, or with
# -DUSTCONV_BUILD_BENCHMARKS=ON).
# Exits 1 when any conversion wrote other files or failed in either build.
set -uo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
new=$(realpath "${2:-build/src/cli/ustconv}")
make_big_show=$(realpath "$(ls build/tests/make_big_show build/bench/make_big_show 2>/dev/null | head -1)")
examples=$(realpath examples)
work=$(mktemp -d "${TMPDIR:-/tmp}/ustconv-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TEMP="$work/temp"
mkdir -p "$TEMP" "$work/shows"
cd "$work/shows"
cp "$examples"/c0021.* "$examples"/v0021.* .
"$new" text-to-quill "$examples/c0011.ust" c0011.cue --quiet 2>/dev/null
"$new" text-to-r8 "$examples/v0011.ust" v0011.cue --quiet && cp "$examples/v0011.MIX" .
for cues in 100 1000 10000; do
  number=$(printf '%03d' $((cues / 100 % 1000)))
  "$make_big_show" quill "$cues" quill >/dev/null && "$new" text-to-quill quill.ust "c${number}5.cue" --quiet
  mv quill.MIX "c${number}5.MIX"
  "$make_big_show" r8 "$cues" r8 >/dev/null && "$new" text-to-r8 r8.ust "v${number}5.cue" --quiet
  mv r8.MIX "v${number}5.MIX"
done
rm -f ./*.ust
failures=0
k=10
for source in *.cue; do
  for letter in c v; do
    k=$((k + 1))
    destination="${letter}9${k}1"
    for build in old new; do
      mkdir -p "$work/$build" && cp -n "$work"/shows/* "$work/$build/" 2>/dev/null
    done
    (cd "$work/old" && "$old" convert "$source" "$destination.cue" >/dev/null 2>err.txt; echo $? >status)
    (cd "$work/new" && "$new" convert -v "$source" "$destination.cue" >/dev/null 2>err.txt; echo $? >status)
    same=yes
    for file in "$work/old/$destination".*; do
      cmp -s "$file" "$work/new/$(basename "$file")" || same="no (${file##*.})"
    done
    [ -e "$work/old/$destination.cue" ] || same="no (the old build wrote none)"
    statuses="$(cat "$work/old/status")/$(cat "$work/new/status")"
    [ "$same" = yes ] && [ "$statuses" = 0/0 ] || failures=$((failures + 1))
    echo "$source -> $destination.cue: exit $statuses, same files: $same; $(grep -h '^checked:' "$work/new/err.txt")"
  done
done
[ "$failures" -eq 0 ] || { echo "$failures conversion(s) differ"; exit 1; }
echo "every conversion wrote the same show files"

#!/usr/bin/env bash
# ustconv convert: show to show between the families through staged text.
# The two exports of one show agree on everything both families hold
# (show_digest.py), and what one family cannot hold is named once.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
digest="python3 $(dirname "$(realpath "$0")")/show_digest.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"
export TEMP="$work/temp"
mkdir "$TEMP"
cp "$examples"/c0021.* "$examples"/v0011.* .
"$ustconv" text-to-r8 v0011.ust v0011.cue >/dev/null || fail "v0011 import"

# R8 to Quill: the Quill show's export lists what the R8 show's export lists.
"$ustconv" convert v0011.cue c0022.cue >stdout 2>stderr
status=$?
[ "$status" -eq 0 ] || fail "R8 to Quill: exit $status: $(cat stderr)"
"$ustconv" r8-to-text v0011.cue r8.ust >/dev/null || fail "R8 export"
"$ustconv" quill-to-text c0022.cue quill.ust >/dev/null 2>&1 || fail "export of the converted Quill show"
# A Quill spot value holds at most 100 %: 150 % is kept at 100 %.
diff <($digest r8.ust | grep -v 'spot 2 parameter 5 at 150') \
     <($digest quill.ust | grep -v 'spot 2 parameter 5 at 100') >digest.diff || fail "R8 to Quill: $(cat digest.diff)"
[ "$($digest r8.ust | grep -c '^cue .* chan ')" -gt 10 ] || fail "the digest holds too few channel levels"
grep -qF "Warning - not carried to the Quill show: cue links (LINK); cue loops (\$\$LOOP); values above 100 % of spot 2 (kept at 100 %) !!!" stderr ||
  fail "R8 to Quill message: $(cat stderr)"
[ -z "$(ls -A "$TEMP")" ] || fail "staged text left in TEMP"

# Quill to R8: the same the other way round, moving lights and devices included.
"$ustconv" convert c0021.cue v0031.cue >stdout 2>stderr
status=$?
[ "$status" -eq 0 ] || fail "Quill to R8: exit $status: $(cat stderr)"
"$ustconv" quill-to-text c0021.cue quill21.ust >/dev/null || fail "Quill export"
"$ustconv" r8-to-text v0031.cue r8_31.ust >/dev/null || fail "export of the converted R8 show"
diff <($digest quill21.ust) <($digest r8_31.ust) >digest.diff || fail "Quill to R8: $(cat digest.diff)"
grep -qF 'Warning - not carried to the R8 show: the input patch ($INP2CHAN); library entry labels !!!' stderr ||
  fail "Quill to R8 message: $(cat stderr)"

# A spot whose device record holds no device would end the R8 import: its
# values are left out and named, the rest arrives.
python3 - c0021.MIX <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
spot_devices = 84 + 2 + 3408 + 2
data[spot_devices + 2] = 9  # spot 3 to record 9, which holds no device
open(path, 'wb').write(data)
PY
"$ustconv" convert c0021.cue v0032.cue >stdout 2>stderr
status=$?
[ "$status" -eq 0 ] || fail "Quill show with an undefined device: exit $status: $(cat stderr)"
grep -qF 'the values of spot 3 (device none or undefined)' stderr || fail "spot 3 not named: $(cat stderr)"
[ "$(grep -c Warning stderr)" -eq 1 ] || fail "more than one message: $(cat stderr)"
"$ustconv" quill-to-text c0021.cue quill21.ust >/dev/null || fail "Quill export"
"$ustconv" r8-to-text v0032.cue r8_32.ust >/dev/null || fail "export of v0032"
diff <($digest quill21.ust | grep -v ' spot 3 ') <($digest r8_32.ust) >digest.diff || fail "spot 3 case: $(cat digest.diff)"

# The same family: a copy through text, with the devices.
"$ustconv" convert v0011.cue v0012.cue >/dev/null 2>stderr || fail "R8 copy: $(cat stderr)"
"$ustconv" r8-to-text v0012.cue copy.ust >/dev/null || fail "export of the copy"
cmp -s r8.ust copy.ust || fail "the R8 copy exports differently"

# Every conversion proves its result: under -v one line says that the show
# plays as its source.
cp "$examples"/v0021.* .
for pair in "c0021.cue c0041.cue" "c0021.cue v0041.cue" "v0021.cue c0042.cue" "v0021.cue v0042.cue" \
            "v0011.cue c0043.cue" "v0011.cue v0043.cue"; do
  # shellcheck disable=SC2086
  "$ustconv" convert -v $pair >/dev/null 2>stderr || fail "convert $pair: $(cat stderr)"
  grep -qE '^checked: [0-9]+ cues in [0-9]+ cue lists? play the same$' stderr || fail "no check for $pair: $(cat stderr)"
done
grep -qF 'checked: 4 cues in 2 cue lists play the same' stderr || fail "v0011 copy check: $(cat stderr)"

# Refusals: names that are no show, text to text, a show onto itself.
for pair in "v0011.cue notes.doc" "a.ust b.asc" "v0011.cue ./v0011.cue"; do
  # shellcheck disable=SC2086
  "$ustconv" convert $pair >/dev/null 2>stderr
  [ $? -eq 2 ] || fail "convert $pair is not refused"
done
cmp -s "$examples/v0011.MIX" v0011.MIX || fail "the source's mix file changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures convert check(s) failed"
  exit 1
fi
echo "convert checks passed"

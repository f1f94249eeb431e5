#!/usr/bin/env bash
# ustconv inspect: every record listed, JSON that parses, the decoded levels
# agree with the export, and a cut show shown up to its cut.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
digest="python3 $(dirname "$(realpath "$0")")/show_digest.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"
cp "$examples"/c0021.* "$examples"/v0021.* .

for show in c0021 v0021; do
  family=$([ "$show" = c0021 ] && echo quill || echo r8)
  "$ustconv" "$family-to-text" "$show.cue" "$show.ust" >/dev/null || fail "$show export"
  cues_in_text=$(tr -d '\r' <"$show.ust" | grep -c '^CUE ')
  "$ustconv" inspect "$show.cue" >listing 2>stderr || fail "$show: exit $?: $(cat stderr)"
  [ "$(grep -cE '^ +[0-9]+  cue  ' listing)" -eq "$cues_in_text" ] || fail "$show: not every cue listed: $(cat listing)"
  grep -qE '^  channels +[0-9]+$' listing || fail "$show: header fields by name"

  "$ustconv" inspect --json --levels "$show.cue" >inspect.json || fail "$show --json --levels: exit $?"
  python3 -m json.tool inspect.json >/dev/null || fail "$show: --json does not parse"
  "$ustconv" inspect --json "$show.lib" >lib.json || fail "$show.lib --json: exit $?"
  python3 -m json.tool lib.json >/dev/null || fail "$show.lib: --json does not parse"

  # The decoded channel levels, as percentages, are the export's CHAN entries.
  python3 - inspect.json >levels.inspect <<'PY'
import json, sys
show = json.load(open(sys.argv[1]))
for record in show['records']:
    if record['kind'] != 'cue':
        continue
    for channel in record['channels']:
        percent = (channel['level'] * 100 * 2 + 255) // (2 * 255)
        print('cue %d/%s chan %d at %d' % (record['cue_list'], record['number'], channel['number'], percent))
PY
  $digest "$show.ust" | grep ' chan ' | sed 's/ part [0-9]*//' | sort >levels.export
  sort levels.inspect >levels.sorted
  [ -s levels.export ] || fail "$show: no levels in the export"
  diff levels.export levels.sorted >levels.diff || fail "$show: decoded levels differ from the export: $(cat levels.diff)"

  # Cut inside the third record: the two before it, then the offset of the third.
  third=$(python3 -c "import json; print(json.load(open('inspect.json'))['records'][2]['offset'])")
  mkdir -p cut
  head -c $((third + 20)) "$show.cue" >"cut/$show.cue"
  "$ustconv" inspect "cut/$show.cue" >listing 2>stderr
  status=$?
  [ "$status" -eq 1 ] || fail "$show cut: exit $status"
  [ "$(grep -cE '^ +[0-9]+  [a-z]' listing)" -eq 2 ] || fail "$show cut: records listed: $(cat listing)"
  grep -qE "^damaged at offset $third: " listing || fail "$show cut: no damage line at $third: $(tail -2 listing)"
  grep -qF "is damaged at offset $third" stderr || fail "$show cut: no message on stderr"
  "$ustconv" inspect --json "cut/$show.cue" >cut.json 2>/dev/null
  status=$?
  [ "$status" -eq 1 ] || fail "$show cut --json: exit $status"
  python3 -c "
import json, sys
show = json.load(open('cut.json'))
assert show['damage']['offset'] == $third and len(show['records']) == 2, show['damage']
" || fail "$show cut: --json damage"
done

"$ustconv" inspect missing.cue >/dev/null 2>stderr
[ $? -eq 1 ] || fail "a missing file: exit 1"
grep -qF "can't open missing.cue: no such file" stderr || fail "a missing file is named with the reason"
# Under Wine a name longer than a folder takes reads as no such file.
if [ -z "${USTCONV_UNDER_WINE:-}" ]; then
  "$ustconv" inspect --json "$(printf 'n%.0s' {1..300}).cue" >stdout 2>stderr
  [ $? -eq 1 ] || fail "a name too long: exit 1"
  grep -qF ".cue: name too long" stderr || fail "a name too long is named with the reason"
  python3 -c "
import json
assert json.load(open('stdout'))['failure'].endswith('.cue: name too long')
" || fail "a name too long: --json failure object"
fi

"$ustconv" inspect --json missing.cue >failure.json 2>/dev/null
[ $? -eq 1 ] || fail "a missing file --json: exit 1"
python3 -c "
import json
failure = json.load(open('failure.json'))
assert failure == {'file': 'missing.cue', 'failure': \"can't open missing.cue: no such file\"}, failure
" || fail "a missing file --json: a failure object: $(cat failure.json)"

# Every file of a show is judged as the export reads it: whole, each passes;
# cut, each the export reads is damaged (the R8 export does not read .txt).
for file in c0021.cue c0021.lib c0021.pat c0021.txt c0021.MIX v0021.cue v0021.lib v0021.pat v0021.MIX v0021.txt; do
  "$ustconv" inspect "$file" >/dev/null 2>stderr || fail "$file whole: exit $?: $(cat stderr)"
  [ "$file" = v0021.txt ] && continue
  head -c $(($(wc -c <"$file") - 3)) "$file" >"cut/$file"
  "$ustconv" inspect "cut/$file" >/dev/null 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "$file cut by 3 bytes: exit $status"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures inspect check(s) failed"
  exit 1
fi
echo "inspect checks passed"

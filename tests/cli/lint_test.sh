#!/usr/bin/env bash
# ustconv lint on the command line: each fault of a table of small texts named
# with its line number, in text and in JSON; exit 0, 1 and 2.
set -u
ustconv=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"

# name | text (\n between lines) | line | kind
while IFS='|' read -r name text line kind; do
  printf "$text" >case.asc
  "$ustconv" lint case.asc >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 1 ] || fail "$name: exit $status, not 1: $(cat out.txt err.txt)"
  [ "$(grep -c "^case.asc:$line: " out.txt)" -ge 1 ] || fail "$name: no finding on line $line: $(cat out.txt)"
  [ "$(grep -vc ': note: ' out.txt)" -eq 2 ] || fail "$name: not one finding and a summary: $(cat out.txt)"
  "$ustconv" lint --json case.asc >out.json || [ $? -eq 1 ] || fail "$name --json: exit $?"
  python3 - "$line" "$kind" out.json <<'PY' || fail "$name --json: $(cat out.json)"
import json, sys
line, kind, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
report = json.load(open(path))
assert [(f["line"], f["kind"]) for f in report["findings"]] == [(line, kind)], report["findings"]
assert report["plain_usitt"] is False and all(f["fix"] for f in report["findings"])
PY
done <<'EOF_CASES'
long line|IDENT 3:0\nCUE 1\nCHAN 1@50 2@50 3@50 4@50 5@50 6@50 7@50 8@50 9@50 10@50 11@50 12@50 13@50 14@50 15@50\nENDDATA\n|3|long-line
IDENT not first|MANUFACTURER X\nIDENT 3:0\nCUE 1\nENDDATA\n|2|ident-not-first
channel 0|IDENT 3:0\nCUE 1\nUP 3\nCHAN 0@50\nENDDATA\n|4|channel-zero
unknown keyword|IDENT 3:0\nCUE 1\nWAIT 2.0\nENDDATA\n|3|unknown-keyword
! in a label|IDENT 3:0\nCUE 1\nTEXT Entree cote cour! Go\nENDDATA\n|3|bang-in-label
missing ENDDATA|IDENT 3:0\nCUE 1\nCHAN 1@50\n|3|enddata-missing
EOF_CASES

# Notes alone leave the exit status at 0.
printf 'IDENT 3:0\nMANUFACTURER X\n$QLIST 1\nCUE 1\n$$DELAY 2.0\nCHAN 1@50\nENDDATA\n' >notes.asc
"$ustconv" lint notes.asc >out.txt || fail "notes only: exit $?: $(cat out.txt)"
grep -q '^notes.asc:3: note: 1 \$QLIST block' out.txt || fail "notes listed: $(cat out.txt)"
grep -q '^notes.asc: plain USITT ASCII 3.0, no findings$' out.txt || fail "summary: $(cat out.txt)"

"$ustconv" lint missing.asc >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a missing file: exit not 2"
grep -q "missing.asc" err.txt || fail "a missing file is named: $(cat err.txt)"
[ -s out.txt ] && fail "a missing file writes nothing on standard output: $(cat out.txt)"

if [ "$failures" -ne 0 ]; then
  echo "$failures lint check(s) failed"
  exit 1
fi

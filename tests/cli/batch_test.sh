#!/usr/bin/env bash
# Batch conversions: every source converted into one directory, result lines,
# failures named, and the same bytes whatever the number of jobs.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"

# Three sources, one of which has no show name: all three converted.
cp "$examples/v0011.ust" a.ust
cp "$examples/v0011.ust" v0042.ust
cp "$examples/c0011.ust" c.ust
# --quiet: the R8 import leaves the Quill text's $DISKVER line behind, and would say so.
"$ustconv" text-to-r8 --quiet -o out -j 3 a.ust v0042.ust c.ust >stdout 2>stderr
status=$?
[ "$status" -eq 0 ] || fail "three sources: exit $status"
grep -qxF 'a.ust -> out/v0043.cue (next free show name)' stdout || fail "a.ust result line: $(cat stdout)"
grep -qxF 'v0042.ust -> out/v0042.cue' stdout || fail "v0042.ust result line"
grep -qxF 'c.ust -> out/v0044.cue (next free show name)' stdout || fail "c.ust result line"
grep -qxF '3 converted, 0 failed' stdout || fail "summary line"
[ -s stderr ] && fail "messages on a clean batch: $(cat stderr)"
for show in v0042 v0043 v0044; do
  for ext in cue pat txt lib; do [ -f "out/$show.$ext" ] || fail "out/$show.$ext missing"; done
done
cmp -s out/v0042.cue out/v0043.cue || fail "the same text gave two different shows"

# A failing source: exit 1, its result line, its name on stderr; the others still converted.
"$ustconv" quill-to-text -o texts missing.cue "$examples/c0021.cue" >stdout 2>stderr
status=$?
[ "$status" -eq 1 ] || fail "a failing source: exit $status"
grep -qF 'missing.cue: failed (status' stdout || fail "failed result line: $(cat stdout)"
grep -qxF '1 converted, 1 failed' stdout || fail "summary with a failure: $(cat stdout)"
grep -qF "missing.cue: ERROR - can't open" stderr || fail "the converter's message, named: $(cat stderr)"
grep -qxF 'ustconv: failed: missing.cue' stderr || fail "failed sources named: $(cat stderr)"
[ -f texts/c0021.ust ] || fail "the good source was not converted"

# --json: one object with every result in source order, for scripts.
"$ustconv" quill-to-text -o jsontexts --json missing.cue "$examples/c0021.cue" >results.json 2>stderr
[ $? -eq 1 ] || fail "--json with a failure: exit 1"
python3 - results.json "$examples/c0021.cue" <<'PY' || fail "--json results: $(cat results.json)"
import json, sys
results = json.load(open(sys.argv[1]))
first, second = results['results']
assert first['source'] == 'missing.cue' and first['status'] == -35, first
assert any("can't open" in m for m in first['messages']), first
assert second['source'] == sys.argv[2] and second['destination'] == 'jsontexts/c0021.ust', second
assert second['status'] == 0 and not second['named_by_batch'], second
assert results['converted'] == 1 and results['failed'] == 1, results
PY
grep -qxF 'ustconv: failed: missing.cue' stderr || fail "--json: failed sources on stderr"
"$ustconv" text-to-r8 --json a.ust >/dev/null 2>&1
[ $? -eq 2 ] || fail "--json without -o is a usage error"

# Fifty shows: -j 8 writes the same bytes as -j 1.
mkdir many
for i in $(seq 10 59); do
  { printf '$PLAYTEXT show %d\r\n' "$i"; cat "$examples/v0011.ust"; } >"many/v00$i.ust"
done
"$ustconv" text-to-r8 -o serial -j 1 many/*.ust >serial.out 2>&1 || fail "serial batch: $(cat serial.out)"
"$ustconv" text-to-r8 -o parallel -j 8 many/*.ust >parallel.out 2>&1 || fail "parallel batch"
[ "$(ls serial | wc -l)" -eq 200 ] || fail "serial batch wrote $(ls serial | wc -l) files"
diff -r serial parallel >/dev/null || fail "-j 8 and -j 1 differ"
sed 's/^[^ ]* -> [a-z]*/X/' serial.out >serial.lines
sed 's/^[^ ]* -> [a-z]*/X/' parallel.out >parallel.lines
cmp -s serial.lines parallel.lines || fail "result lines differ between -j 1 and -j 8"

# On a terminal the batch draws a progress bar on standard error up to the
# last source, and clears it; off a terminal (above) it draws none. (Wine
# passes a terminal's output through a console of its own, which redraws it.)
if command -v script >/dev/null && [ -z "${USTCONV_UNDER_WINE:-}" ]; then
  script -qec "'$ustconv' text-to-r8 -o tty -j 4 many/v001*.ust 2>&1 >/dev/null" /dev/null >tty.out </dev/null ||
    fail "batch on a terminal: exit $?: $(tr '\r' '\n' <tty.out | tail -3)"
  grep -qF '10/10' tty.out || fail "no progress bar on a terminal: $(tr '\r' '\n' <tty.out | tail -3)"
  grep -qF "$(printf '\r\033[K')" tty.out || fail "the progress bar is not cleared"
fi

# Usage: more than SRC and DEST without -o, and a -j that is no count.
"$ustconv" text-to-r8 a.ust b.ust c.ust >/dev/null 2>&1
[ $? -eq 2 ] || fail "three paths without -o is a usage error"
"$ustconv" text-to-r8 -o out -j 0 a.ust >/dev/null 2>&1
[ $? -eq 2 ] || fail "-j 0 is a usage error"

if [ "$failures" -ne 0 ]; then
  echo "$failures batch check(s) failed"
  exit 1
fi
echo "batch checks passed"

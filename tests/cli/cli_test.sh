#!/usr/bin/env bash
# Checks the command line's contract: usage, exit codes, where messages go.
set -u
ustconv=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # description, expected exit status, command...
  local description=$1 expected=$2
  shift 2
  "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $description: exit $status, expected $expected"
    sed 's/^/  stderr: /' "$work/stderr"
    failures=$((failures + 1))
  fi
}

expect_in() {  # description, file, text
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL: $1: '$3' not in $(basename "$2")"
    sed 's/^/  /' "$2"
    failures=$((failures + 1))
  fi
}

check "help" 0 "$ustconv" --help
for sub in quill-to-text r8-to-text text-to-quill text-to-r8; do expect_in "help lists $sub" "$work/stdout" "$sub"; done
check "version" 0 "$ustconv" --version
expect_in "version" "$work/stdout" "ustconv "
check "unknown subcommand" 2 "$ustconv" frobnicate
check "no subcommand" 2 "$ustconv"
check "missing source argument" 2 "$ustconv" quill-to-text
check "too many arguments" 2 "$ustconv" quill-to-text a b c

check "missing Quill source" 1 "$ustconv" quill-to-text "$work/c0011.cue"
expect_in "missing Quill source" "$work/stderr" "ERROR - can't open source file !!!"
expect_in "missing Quill source" "$work/stderr" "ustconv: conversion failed (status"
[ -s "$work/stdout" ] && { echo "FAIL: an error reached stdout"; failures=$((failures + 1)); }

printf 'MANUFACTURER QUILL\r\nCONSOLE QUILL\r\nENDDATA\r\n' >"$work/show.ust"
check "R8 destination for a Quill show" 1 "$ustconv" text-to-quill "$work/show.ust" "$work/v0011.cue"
expect_in "R8 destination for a Quill show" "$work/stderr" "ERROR - Bad destination name !!!"
# The message box's leading and trailing line breaks are trimmed.
head -c1 "$work/stderr" | grep -q '^$' && { echo "FAIL: message starts with a line break"; failures=$((failures + 1)); }

check "proposed blank destination is refused" 1 "$ustconv" text-to-quill "$work/show.ust"
expect_in "proposed blank destination is refused" "$work/stderr" "ERROR - Bad destination name !!!"

# Quiet by default: nothing on either stream after a conversion that left nothing behind;
# -v says what was converted to what on stderr.
check "text to Quill show" 0 env -u TEMP "$ustconv" text-to-quill "$work/show.ust" "$work/c0011.cue"
[ -s "$work/stdout" ] || [ -s "$work/stderr" ] && { echo "FAIL: a conversion without -v is not silent"; failures=$((failures + 1)); }
check "text to Quill show, verbose" 0 env -u TEMP "$ustconv" text-to-quill -v "$work/show.ust" "$work/c0011.cue"
expect_in "completion message on stderr" "$work/stderr" "Convert Done."
expect_in "completion message on stderr" "$work/stderr" "to Quill show 001.1)"
[ -s "$work/stdout" ] && { echo "FAIL: the completion message reached stdout"; failures=$((failures + 1)); }

# Without TEMP the front end takes TMPDIR: a missing one makes the import fail, an existing one serves.
# (Under Wine, as on Windows, the system always sets TEMP.)
if [ -z "${USTCONV_UNDER_WINE:-}" ]; then
  check "TEMP from a missing TMPDIR" 1 env -u TEMP TMPDIR="$work/missing" "$ustconv" text-to-quill "$work/show.ust" "$work/c0012.cue"
  mkdir "$work/tmpdir"
  check "TEMP from TMPDIR" 0 env -u TEMP TMPDIR="$work/tmpdir" "$ustconv" text-to-quill "$work/show.ust" "$work/c0012.cue"
  [ -z "$(ls -A "$work/tmpdir")" ] || { echo "FAIL: work files left in TMPDIR"; failures=$((failures + 1)); }
fi

# What an import left behind follows the completion message as one warning, unless --quiet.
printf 'CUE 1\r\nLINK 2\r\nCHAN 1 50\r\nGROUP 1\r\nCHAN 1 100\r\nENDDATA\r\n' >"$work/left.ust"
check "import that leaves lines behind" 0 "$ustconv" text-to-quill "$work/left.ust" "$work/c0013.cue"
expect_in "what stayed behind" "$work/stderr" "Warning - not imported from the show text: lines skipped: CHAN 1, LINK 1; 1 block skipped (GROUP) !!!"
check "quiet import" 0 "$ustconv" text-to-quill --quiet "$work/left.ust" "$work/c0013.cue"
[ -s "$work/stderr" ] && { echo "FAIL: --quiet still warns"; failures=$((failures + 1)); }

# check: what an import would take and leave, and nothing written.
before=$(ls -A "$work" | wc -l)
mkdir "$work/checktemp"
check "check a text" 0 env TEMP="$work/checktemp" "$ustconv" check "$work/left.ust" --family quill --json
python3 - "$work/stdout" <<'PYTHON' || { echo "FAIL: check --json"; cat "$work/stdout"; failures=$((failures + 1)); }
import json, sys
report = json.load(open(sys.argv[1]))
assert report["would_import"] is True and report["family"] == "quill", report
skipped = {k["keyword"]: (k["count"], k["first_line"]) for k in report["account"]["keywords_skipped"]}
assert skipped == {"LINK": (1, 2), "GROUP": (1, 4), "CHAN": (1, 5)}, skipped
assert report["account"]["blocks_skipped"] == [{"keyword": "GROUP", "count": 1, "first_line": 4, "lines": 2}]
assert report["account"]["cues"] == 1 and report["account"]["cue_lists"] == {"1": 1}
PYTHON
[ "$(ls -A "$work" | wc -l)" -eq $((before + 1)) ] || { echo "FAIL: check wrote a file"; failures=$((failures + 1)); }
printf 'SET $SPOTS_M 300\r\nCUE 1\r\n' >"$work/medium.ust"
check "check a text the R8 import refuses" 1 env TEMP="$work/checktemp" "$ustconv" check "$work/medium.ust" -f R8
[ -z "$(ls -A "$work/checktemp")" ] || { echo "FAIL: check left work files in TEMP"; failures=$((failures + 1)); }
expect_in "check gives the reason" "$work/stdout" "would fail (status -1): ERROR - more than 255 medium spots !!!"
# Every text of the corpus of other desks: the Quill import's skipped keywords by count and first line.
for text in "$(dirname "$0")"/../fixtures/foreign/*.asc; do
  check "check $(basename "$text")" 0 "$ustconv" check "$text" --family quill --json
  python3 - "$work/stdout" "$text" <<'PYTHON' || { echo "FAIL: check --json of $text"; failures=$((failures + 1)); }
import json, sys
report = json.load(open(sys.argv[1]))
lines = open(sys.argv[2], "rb").read().decode("latin-1").splitlines()
skipped = report["account"]["keywords_skipped"]
assert skipped, "nothing named"
for entry in skipped:
    assert entry["count"] >= 1
    first = lines[entry["first_line"] - 1].replace("/", " ").replace("@", " ").replace("<", " ").split()
    assert first and first[0].upper() == entry["keyword"], (entry, first)
PYTHON
done
# Words where numbers belong, a Ctrl-Z before the end: named by the warning and by check, in
# both families, each value with its line and token.
printf 'CUE 1\r\nCHAN 3 AT 75 4 %% 5 50%% 6 FULL\r\nUP 3 s\r\nDOWN abc\r\n\032CUE 2\r\nENDDATA\r\n' >"$work/words.ust"
for family in quill r8; do
  check "import of words as $family" 0 "$ustconv" text-to-$family "$work/words.ust" "$work/$( [ $family = quill ] && echo c || echo v )0015.cue"
  expect_in "words named ($family)" "$work/stderr" 'values not read as written: CHAN level "AT" on line 2 (no number, left out with the rest of the line), UP delay "s" on line 3 (no number, left out), DOWN time "abc" on line 4 (no number, left out); the text ends at a Ctrl-Z on line 5, 16 bytes after it not read; no ENDDATA line: the text may be cut short !!!'
  check "check of words as $family" 0 "$ustconv" check "$work/words.ust" --family $family --json
  python3 - "$work/stdout" <<'PYTHON' || { echo "FAIL: check --json of words ($family)"; cat "$work/stdout"; failures=$((failures + 1)); }
import json, sys
account = json.load(open(sys.argv[1]))["account"]
listed = [(v["line"], v["field"], v["token"]) for v in account["values"]["listed"]]
assert listed == [(2, "CHAN level", "AT"), (3, "UP delay", "s"), (4, "DOWN time", "abc")], listed
assert account["ctrl_z"] == {"line": 5, "bytes_not_read": 16}, account["ctrl_z"]
assert account["enddata"] is False
PYTHON
done
check "check needs a family" 2 "$ustconv" check "$work/left.ust"
check "check knows two families" 2 "$ustconv" check "$work/left.ust" --family other

# --usitt: plain USITT ASCII; --list only with it.
check "plain USITT ASCII" 0 "$ustconv" quill-to-text --usitt "$(dirname "$0")/../../examples/c0021.cue" "$work/plain.asc"
head -c 11 "$work/plain.asc" | grep -q '^IDENT 3:0' || { echo "FAIL: --usitt text does not begin with IDENT 3:0"; failures=$((failures + 1)); }
check "--list needs --usitt" 2 "$ustconv" r8-to-text --list 2 "$(dirname "$0")/../../examples/v0021.cue" "$work/plain.asc"
check "a cue list the show does not hold" 1 "$ustconv" r8-to-text --usitt --list 7 "$(dirname "$0")/../../examples/v0021.cue" "$work/list7.asc"
expect_in "a cue list the show does not hold" "$work/stderr" "ERROR - the show has no cue list 7 (its cue lists: 1, 2) !!!"
[ -e "$work/list7.asc" ] && { echo "FAIL: a refused --usitt export wrote its destination"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures command-line check(s) failed"
  exit 1
fi
echo "command-line checks passed"

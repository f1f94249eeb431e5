#!/usr/bin/env bash
# "-" as the destination of an export is the standard output, as the source
# of an import the standard input: the same bytes as with files.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"
export TEMP="$work/temp"
mkdir "$TEMP"
cp "$examples"/c0011.ust "$examples"/v0011.ust "$examples"/c0021.* "$examples"/v0021.* .
"$ustconv" text-to-quill c0011.ust c0011.cue >/dev/null 2>&1 || fail "c0011 import"

# Exports: the standard output carries exactly what the file gets, and nothing else.
for case in "quill-to-text c0011.cue" "quill-to-text c0021.cue" "r8-to-text v0021.cue" "r8-to-text --usitt v0021.cue"; do
  # shellcheck disable=SC2086
  "$ustconv" $case file.ust >/dev/null 2>&1 || fail "$case to a file"
  # shellcheck disable=SC2086
  "$ustconv" $case - >stdout.ust 2>stderr
  status=$?
  [ "$status" -eq 0 ] || fail "$case to -: exit $status: $(cat stderr)"
  cmp -s stdout.ust file.ust || fail "$case: the standard output differs from the file"
done
"$ustconv" quill-to-text c0011.cue c0011.out.ust >/dev/null 2>&1 || fail "quill-to-text c0011.cue c0011.out.ust"
"$ustconv" quill-to-text c0011.cue - 2>/dev/null | cmp - c0011.out.ust
statuses="${PIPESTATUS[*]}"
[ "$statuses" = "0 0" ] || fail "quill-to-text c0011.cue - | cmp: exit statuses $statuses"

# A failed export writes nothing to the standard output.
"$ustconv" r8-to-text missing.cue - >stdout.ust 2>stderr
[ $? -eq 1 ] || fail "failed export to -: exit 1"
[ -s stdout.ust ] && fail "a failed export wrote to the standard output"
grep -qF "ERROR - can't open" stderr || fail "failed export to -: the converter's message"

# A standard output that cannot take the text: exit 1, the failure named.
"$ustconv" quill-to-text c0021.cue - >/dev/full 2>stderr
[ $? -eq 1 ] || fail "export to a full standard output: exit 1"
grep -qF "ERROR - can't write destination file !!!" stderr || fail "full standard output: $(cat stderr)"

# Imports: the show from the standard input is the show from the file.
"$ustconv" text-to-quill -v - c0031.cue <c0011.ust >stdout 2>stderr || fail "text-to-quill from -: $(cat stderr)"
grep -qF "(- to Quill show 003.1)" stderr || fail "completion message of an import from -: $(cat stderr)"
"$ustconv" text-to-quill c0011.ust c0032.cue >/dev/null 2>&1 || fail "text-to-quill c0011.ust c0032.cue"
for ext in cue lib pat txt; do cmp -s "c0031.$ext" "c0032.$ext" || fail "c0031.$ext differs from the file's import"; done
"$ustconv" text-to-r8 - v0031.cue <v0011.ust >/dev/null 2>&1 || fail "text-to-r8 from -"
"$ustconv" text-to-r8 v0011.ust v0032.cue >/dev/null 2>&1 || fail "text-to-r8 v0011.ust v0032.cue"
for ext in cue lib pat txt; do cmp -s "v0031.$ext" "v0032.$ext" || fail "v0031.$ext differs from the file's import"; done

# --keep-work-files keeps the import's work directory with - too, and says where.
"$ustconv" text-to-r8 --keep-work-files - v0033.cue <v0011.ust >/dev/null 2>stderr || fail "--keep-work-files with -"
kept=$(sed -n 's/^ustconv: work files kept in //p' stderr)
[ -n "${USTCONV_UNDER_WINE:-}" ] && [ -n "$kept" ] && kept=$(winepath -u "$kept" 2>/dev/null)
[ -n "$kept" ] && [ -d "$kept" ] || fail "--keep-work-files with -: $(cat stderr)"
rm -rf "$kept"

# Usage: an import from - needs a show name of its family; - is no file of a batch.
for args in "text-to-r8 -" "text-to-r8 - night.cue" "text-to-r8 - c0041.cue" "text-to-quill -o out - c0011.ust"; do
  # shellcheck disable=SC2086
  "$ustconv" $args <v0011.ust >/dev/null 2>&1
  [ $? -eq 2 ] || fail "$args: exit 2 expected"
done
[ -e c0041.cue ] && fail "a refused import wrote a show"
[ -z "$(ls -A "$TEMP")" ] || fail "work files left in TEMP: $(ls "$TEMP")"

if [ "$failures" -ne 0 ]; then
  echo "$failures standard stream check(s) failed"
  exit 1
fi
echo "standard stream checks passed"

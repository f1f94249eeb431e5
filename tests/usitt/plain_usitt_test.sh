#!/usr/bin/env bash
# The --usitt texts of the example shows and of generated shows of both
# families, each cue list: lint finds nothing, the strict reader of the
# standard finds every cue, time, level and patch entry of the source,
# `ustconv diff` finds the list's cues the same as the show's, and both
# families' imports read the text back with the same cues, times and levels.
#   plain_usitt_test.sh USTCONV PLAIN_USITT_CHECK EXAMPLES_DIR [MAKE_BIG_SHOW]
set -u
ustconv=$(realpath "$1")
check=$(realpath "$2")
examples=$(realpath "$3")
make_big_show=${4:+$(realpath "$4")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"
export TEMP="$work"

cp "$examples"/c0021.* "$examples"/v0021.* "$examples"/v0011.MIX .
shows="c0021 v0021"
if [ -n "$make_big_show" ]; then
  "$make_big_show" quill 2000 c0201 >/dev/null && "$ustconv" text-to-quill c0201.ust c0201.cue --quiet ||
    fail "generated Quill show"
  "$make_big_show" r8 2000 v0201 >/dev/null && "$ustconv" text-to-r8 v0201.ust v0201.cue --quiet ||
    fail "generated R8 show"
  shows="$shows c0201 v0201"
fi

back_number=10
for show in $shows; do
  family=$([ "${show:0:1}" = c ] && echo quill || echo r8)
  "$ustconv" "$family-to-text" "$show.cue" "$show.source.ust" >/dev/null 2>&1 || fail "$show: dialect export"
  lists=$(tr -d '\r' <"$show.source.ust" | awk '$1 == "$QLIST" { print $2 + 0 }' | sort -un)
  [ -n "$lists" ] || fail "$show: no cue list in its export"
  for list in $lists; do
    plain="$show.$list.asc"
    "$ustconv" "$family-to-text" --usitt --list "$list" "$show.cue" "$plain" >/dev/null 2>&1 ||
      { fail "$show list $list: --usitt export"; continue; }
    "$ustconv" lint "$plain" >lint.out || fail "$plain: lint: $(grep -v ': note: ' lint.out)"
    "$check" strict "$family" "$show.source.ust" "$list" "$plain" || fail "$plain: the strict reader"
    # ustconv diff finds every cue of the first list the same, the other lists' cues missing
    # (a plain text names no cue list, so a reader takes its cues for list 1).
    if [ "$list" = "$(echo "$lists" | head -1)" ]; then
      "$ustconv" diff "$show.cue" "$plain" >diff.out 2>&1
      changed=$(sed '/^what the form cannot hold:/,$d' diff.out | grep '^cue ' | grep -v "(list [0-9]*): only in A$")
      others=$(grep "(list $list): only in A$" diff.out)
      [ -z "$changed$others" ] || fail "$plain: ustconv diff against $show.cue: $changed$others"
    fi
    for back in quill r8; do
      letter=$([ "$back" = quill ] && echo c || echo v)
      base="${letter}0${back_number}1"
      back_number=$((back_number + 1))
      "$ustconv" "text-to-$back" "$plain" "$base.cue" --quiet || { fail "$plain into $back"; continue; }
      if [ "$back" = "$family" ]; then cp "$show.MIX" "$base.MIX"; else cp "${letter}00$([ "$back" = quill ] && echo 21 || echo 11).MIX" "$base.MIX"; fi
      "$ustconv" "$back-to-text" "$base.cue" "$base.ust" >/dev/null 2>&1 || { fail "$plain through $back: export"; continue; }
      "$check" back "$family" "$show.source.ust" "$list" "$back" "$base.ust" || fail "$plain back through $back"
    done
  done
done

# Without a destination, --usitt writes cXXXY.asc / vXXXY.asc beside the show.
for show in c0021 v0021; do
  family=$([ "${show:0:1}" = c ] && echo quill || echo r8)
  rm -f "$show.asc"
  "$ustconv" "$family-to-text" --usitt "$show.cue" >/dev/null 2>&1 || fail "$show: --usitt without a destination"
  [ -f "$show.asc" ] || fail "$show: --usitt without a destination does not write $show.asc"
  cmp -s "$show.asc" "$show.1.asc" || fail "$show.asc is not the text of its first cue list"
  [ -e "$show.ust" ] && fail "$show: --usitt wrote $show.ust"
done

# A label with accented letters and a '!', in the consoles' Windows-1252 and
# in UTF-8, through each family's import: 7-bit, every letter kept, no '!'.
for encoding in cp1252 utf-8; do
  for family in quill r8; do
    letter=$([ "$family" = quill ] && echo c || echo v)
    python3 - "$examples/${letter}0011.ust" "$encoding" label.ust <<'PY'
import re, sys
source, encoding, out = sys.argv[1:]
text = open(source, 'rb').read()
first = re.search(rb'(?m)^[ \t]*TEXT', text).start()
end = text.index(b'\r\n', first)
label = 'Entr\u00e9e c\u00f4t\u00e9 cour! Go'.encode(encoding)
open(out, 'wb').write(text[:first] + b'TEXT ' + label + text[end:])
PY
    "$ustconv" "text-to-$family" label.ust "${letter}0091.cue" --quiet || { fail "label: $family import"; continue; }
    [ "$family" = r8 ] && cp "$examples/v0011.MIX" v0091.MIX
    "$ustconv" "$family-to-text" --usitt "${letter}0091.cue" >/dev/null 2>&1 || { fail "label: $family --usitt"; continue; }
    grep -q $'^TEXT Entree cote cour. Go\r$' "${letter}0091.asc" ||
      fail "label ($encoding, $family): $(grep -a '^TEXT' "${letter}0091.asc" | head -1)"
    LC_ALL=C grep -q $'[\x80-\xff]' "${letter}0091.asc" && fail "label ($encoding, $family): a byte above 127"
    "$ustconv" lint "${letter}0091.asc" >lint.out || fail "label ($encoding, $family): lint: $(cat lint.out)"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures plain USITT check(s) failed"
  exit 1
fi

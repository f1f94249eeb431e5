#!/usr/bin/env bash
# Users' files, by construction: every command of the command line is run
# against a table of hostile names and states (the destination in another
# case, through ./ or .., a hard or symbolic link to a file the command
# reads, a dangling link, a pipe, a write-protected file, two shows matched
# by one glob, two batches at once) and each time every file that was there
# is byte for byte as it was, unless it was meant to be replaced and is
# whole, and nothing is left behind. Then imports of 10 000-cue shows of
# both families are killed at 60 random points each: every show left is
# wholly the old one or wholly the new one, and no staged file or work
# directory remains.
#
# A new subcommand joins by a row in the table below (its name, the source
# it reads and the destinations it writes); a subcommand of --help without
# a row fails the test.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
make_big_show=$(realpath "$3")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
export TEMP="$work/temp"
mkdir "$TEMP"

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

snapshot() {  # a folder's names, kinds, links and contents
  (cd "$1" && find . -print0 | sort -z | while IFS= read -r -d '' f; do
    if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"
    elif [ -f "$f" ]; then echo "$f $(sha256sum <"$f" | cut -c1-16) $(stat -c %a "$f")"
    else echo "$f $(stat -c %F "$f")"; fi
  done)
}

leftovers() {  # what a run may not leave: staged files beside the shows, work directories
  find "$1" -name '.*.????????????????' -print
  ls -A "$TEMP"
}

# --- The table: subcommand | source | destination kind ------------------
# text: the destination is show text; quill/r8: a show of that family
# (written with its companions); none: a command that writes nothing.
table='
quill-to-text|c0021.cue|text
r8-to-text|v0021.cue|text
text-to-quill|c0031.txt|quill
text-to-r8|v0031.txt|r8
convert|c0021.cue|r8
inspect|c0021.cue|none
check|c0011.ust|none
'
for name in $("$ustconv" --help | sed -n '/^SUBCOMMANDS:/,/^$/p' | awk 'NR > 1 && NF {print $1}'); do
  grep -q "^$name|" <<<"$table" || fail "subcommand $name has no row in the table of hostile runs"
done

fresh_folder() {  # the shows and texts every run starts from
  rm -rf "$work/f"
  mkdir "$work/f" "$work/f/sub"
  cp "$examples"/c0021.* "$examples"/v0021.* "$examples"/c0011.ust "$work/f/"
  cp "$examples/c0011.ust" "$work/f/c0031.txt"   # an import source named as a show's play text
  cp "$examples/v0011.ust" "$work/f/v0031.txt"
}

# The hostile destinations for a command reading `source`; each line:
# state | destination | set-up run inside the folder.
hostile_destinations() {  # source, destination kind
  local source=$1 kind=$2 base=${1%.*}
  local upper_source
  upper_source=$(tr 'a-z' 'A-Z' <<<"$source")
  case $kind in
    text)
      echo "same file in another case|$upper_source|"
      echo "through ./|./$source|"
      echo "through ..|sub/../$source|"
      echo "a companion through ..|sub/../$base.pat|"
      echo "a hard link|hard.ust|ln $base.lib hard.ust"
      echo "a symbolic link|soft.ust|ln -s $base.pat soft.ust"
      echo "a pipe|pipe.ust|mkfifo pipe.ust"
      echo "a folder|sub|"
      echo "a glob of two shows|c0022.cue|cp c0021.cue c0022.cue"
      echo "another family's show name|v0099.lib|"
      ;;
    quill | r8)
      local letter=c
      [ "$kind" = r8 ] && letter=v
      # The destination's companion is the source, whatever the case.
      echo "same file in another case|$(tr 'a-z' 'A-Z' <<<"$base").CUE|"
      echo "through ./|./$base.cue|"
      echo "through ..|sub/../$base.cue|"
      echo "a companion as a hard link|${letter}0077.cue|ln $source ${letter}0077.pat"
      echo "a companion as a symbolic link|${letter}0077.cue|ln -s $source ${letter}0077.lib"
      echo "a companion as a pipe|${letter}0077.cue|mkfifo ${letter}0077.lib"
      echo "a companion linked to a device|${letter}0077.cue|ln -s /dev/zero ${letter}0077.txt"
      ;;
  esac
}

run_hostile() {  # subcommand, source, state, destination, set-up
  local command=$1 source=$2 state=$3 destination=$4 setup=$5
  fresh_folder
  (cd "$work/f" && eval "$setup")
  local before
  before=$(snapshot "$work/f")
  (cd "$work/f" && timeout 10 "$ustconv" "$command" "$source" "$destination" >"$work/stdout" 2>"$work/stderr")
  local status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    fail "$command $source onto $state ($destination): exit $status, expected a refusal"
  fi
  [ "$(snapshot "$work/f")" = "$before" ] || fail "$command $source onto $state: the folder changed"
  [ -z "$(leftovers "$work/f")" ] || { fail "$command $source onto $state: left $(leftovers "$work/f")"; rm -rf "${TEMP:?}"/*; }
}

while IFS='|' read -r command source kind; do
  [ -n "$command" ] || continue
  while IFS='|' read -r state destination setup; do
    [ -n "$state" ] || continue
    run_hostile "$command" "$source" "$state" "$destination" "$setup"
  done < <(hostile_destinations "$source" "$kind")
  # Read-only commands never change a file, whatever they are given.
  if [ "$kind" = none ]; then
    fresh_folder
    (cd "$work/f" && mkfifo pipe.cue && ln -s missing.cue dangling.cue)
    before=$(snapshot "$work/f")
    extra=
    [ "$command" = check ] && extra="--family quill"
    for input in "$source" pipe.cue dangling.cue sub; do
      (cd "$work/f" && timeout 10 "$ustconv" "$command" $extra "$input" >/dev/null 2>&1)
      [ $? -ne 124 ] || fail "$command $input: hangs"
    done
    [ "$(snapshot "$work/f")" = "$before" ] || fail "$command: the folder changed"
    [ -z "$(ls -A "$TEMP")" ] || { fail "$command: TEMP holds $(ls -A "$TEMP")"; rm -rf "${TEMP:?}"/*; }
  fi
done <<<"$table"

# --- A write-protected destination is refused unless --force ------------
fresh_folder
cp "$examples/c0021.ust" "$work/f/old.ust" 2>/dev/null || echo text >"$work/f/old.ust"
chmod a-w "$work/f/old.ust"
before=$(snapshot "$work/f")
"$ustconv" quill-to-text "$work/f/c0021.cue" "$work/f/old.ust" 2>"$work/stderr"
[ $? -eq 1 ] || fail "a write-protected destination: not refused"
grep -qF "ERROR - destination is write-protected (--force replaces it) !!!" "$work/stderr" ||
  fail "a write-protected destination: no word of it"
[ "$(snapshot "$work/f")" = "$before" ] || fail "a write-protected destination: changed"
"$ustconv" quill-to-text --force "$work/f/c0021.cue" "$work/f/old.ust" || fail "--force: refused"
"$ustconv" quill-to-text "$work/f/c0021.cue" "$work/f/new.ust"
cmp -s "$work/f/old.ust" "$work/f/new.ust" || fail "--force: not the whole text"

# --- A dangling link as the destination: its target is written ----------
ln -s target.ust "$work/f/dangling.ust"
"$ustconv" quill-to-text "$work/f/c0021.cue" "$work/f/dangling.ust" || fail "a dangling link: refused"
[ -L "$work/f/dangling.ust" ] || fail "a dangling link: replaced by a file"
cmp -s "$work/f/target.ust" "$work/f/new.ust" || fail "a dangling link: its target is not the text"

# --- An export given two show names (a glob) writes no text over the second
fresh_folder
cp "$work/f/c0021.cue" "$work/f/c0022.cue"
before=$(snapshot "$work/f")
(cd "$work/f" && "$ustconv" quill-to-text c00*.cue 2>"$work/stderr")
[ $? -eq 1 ] || fail "quill-to-text c00*.cue: not refused"
grep -qF "ERROR - destination is a show file, not show text !!!" "$work/stderr" || fail "quill-to-text c00*.cue: no word"
[ "$(snapshot "$work/f")" = "$before" ] || fail "quill-to-text c00*.cue: changed"

# --- convert: the device file is written too and checked too -------------
fresh_folder
(cd "$work/f" && ln -s c0021.MIX c0022.MIX)
before=$(snapshot "$work/f")
(cd "$work/f" && "$ustconv" convert c0021.cue c0022.cue 2>"$work/stderr")
[ $? -ne 0 ] || fail "convert onto a device file linked to the source's: not refused"
[ "$(snapshot "$work/f")" = "$before" ] || fail "convert onto a device file linked to the source's: changed"

# --- Two batches at once into one folder take different names ------------
for round in 1 2 3 4 5; do
  rm -rf "$work/shared" "$work/texts"
  mkdir "$work/shared" "$work/texts"
  for i in 1 2 3 4; do cp "$examples/c0011.ust" "$work/texts/t$i.ust"; done
  "$ustconv" text-to-quill -o "$work/shared" -j 2 "$work/texts"/t*.ust >"$work/batch1" 2>/dev/null &
  first=$!
  "$ustconv" text-to-quill -o "$work/shared" -j 2 "$work/texts"/t*.ust >"$work/batch2" 2>/dev/null
  wait $first
  shows=$(ls "$work/shared" | grep -c '\.cue$')
  [ "$shows" -eq 8 ] || { fail "two batches at once (round $round): $shows shows of 8"; cat "$work/batch1" "$work/batch2"; break; }
  [ -z "$(find "$work/shared" -empty)" ] || fail "two batches at once: an empty file is left"
done

# --- Imports killed at random points -------------------------------------
show_state() {  # the digest of a show's four files (or of what is missing)
  local base=$1 digest=
  for extension in cue lib pat txt; do
    if [ -f "$base.$extension" ]; then digest+=$(sha256sum <"$base.$extension" | cut -c1-16); else digest+=missing; fi
    digest+=" "
  done
  echo "$digest"
}

for family in quill r8; do
  letter=c conversion=text-to-quill old_text=c0011.ust
  [ $family = r8 ] && letter=v conversion=text-to-r8 old_text=v0011.ust
  mkdir -p "$work/kill/$family/new" "$work/kill/$family/old"
  "$make_big_show" $family 10000 "$work/kill/$family/big" >/dev/null
  big="$work/kill/$family/big.ust"
  "$ustconv" $conversion "$big" "$work/kill/$family/new/${letter}0050.cue" 2>/dev/null
  "$ustconv" $conversion "$examples/$old_text" "$work/kill/$family/old/${letter}0050.cue" 2>/dev/null
  new_state=$(show_state "$work/kill/$family/new/${letter}0050")
  old_state=$(show_state "$work/kill/$family/old/${letter}0050")
  # Kill points spread over the whole run, its commit included.
  start=$(date +%s%N)
  "$ustconv" $conversion "$big" "$work/kill/$family/new/${letter}0050.cue" 2>/dev/null
  span_us=$((($(date +%s%N) - start) / 1000 * 5 / 4 + 1))
  show="$work/kill/$family/show"
  whole_old=0 whole_new=0
  for point in $(seq 1 60); do
    if [ ! -d "$show" ] || [ "$(show_state "$show/${letter}0050")" != "$old_state" ]; then
      rm -rf "$show"
      cp -r "$work/kill/$family/old" "$show"
    fi
    signal=TERM
    [ $((point % 2)) -eq 0 ] && signal=INT
    delay_us=$((RANDOM * 32768 + RANDOM))
    delay_us=$((delay_us % span_us))
    "$ustconv" $conversion "$big" "$show/${letter}0050.cue" 2>/dev/null &
    pid=$!
    sleep "$(printf '0.%06d' "$delay_us")"
    kill -$signal $pid 2>/dev/null
    wait $pid 2>/dev/null
    state=$(show_state "$show/${letter}0050")
    if [ "$state" = "$old_state" ]; then whole_old=$((whole_old + 1))
    elif [ "$state" = "$new_state" ]; then whole_new=$((whole_new + 1))
    else fail "$family import killed (SIG$signal) after ${delay_us} us: a show of two versions: $state"; fi
    left=$(leftovers "$show")
    [ -z "$left" ] || { fail "$family import killed (SIG$signal) after ${delay_us} us: left $left"; rm -rf "${TEMP:?}"/*; }
  done
  echo "$family: 60 kills, $whole_old shows left old, $whole_new new"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of file safety failed"
  exit 1
fi
echo "file safety: all checks passed"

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
# directory remains; so are show-to-show conversions, the device file with
# the show.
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

snapshot() {  # a folder's names, kinds, modes, links and contents
  (cd "$1" && find . -printf '%p %y %m %l\n' | sort && find . -type f -exec sha256sum {} + | sort)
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
show|c0021.cue|none
diff|c0021.cue|none
lint|c0011.ust|none
'
subcommands=$("$ustconv" --help | sed -n '/^[Ss][Uu][Bb][Cc][Oo][Mm][Mm][Aa][Nn][Dd][Ss]:/,/^$/p' | awk 'NR > 1 && NF {print $1}')
[ "$(wc -w <<<"$subcommands")" -ge 7 ] || fail "the subcommands of --help: $subcommands"
for name in $subcommands; do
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
    [ "$command" = diff ] && extra="c0021.cue"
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

# --- Usage, limits and the standard output --------------------------------
expect_run() {  # description, expected exit status, text expected on stderr ('' for none), command...
  local description=$1 expected=$2 text=$3
  shift 3
  timeout 20 "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ "$status" -eq "$expected" ] || { fail "$description: exit $status, expected $expected"; sed 's/^/  /' "$work/stderr"; }
  [ -z "$text" ] || grep -qF -- "$text" "$work/stderr" || { fail "$description: '$text' not said"; sed 's/^/  /' "$work/stderr"; }
}
fresh_folder
cd "$work/f"
expect_run "-j without -o" 2 "-j requires -o" "$ustconv" text-to-quill -j 2 c0011.ust
expect_run "an empty -o" 2 "an empty DIR names no folder" "$ustconv" text-to-quill -o "" c0011.ust
for value in 0 abc -3; do
  expect_run "-j $value" 2 "'$value' is no count: give a whole number from 1 up" "$ustconv" text-to-quill -o out -j "$value" c0011.ust
done
expect_run "--list 0" 2 "'0' is no count" "$ustconv" quill-to-text --usitt --list 0 c0021.cue
grep -q "not in range" "$work/stderr" && fail "--list 0: a range of floating point numbers"
long=$(printf 'x%.0s' $(seq 1 300))
expect_run "an -o folder that cannot be examined" 1 "/out is not a directory: name too long" "$ustconv" text-to-quill -o "$long/out" c0011.ust
expect_run "an -o folder inside a file" 1 "c0011.ust/out is not a directory" "$ustconv" text-to-quill -o c0011.ust/out c0011.ust
expect_run "a missing source says why" 1 "absent.cue: no such file" "$ustconv" quill-to-text absent.cue
expect_run "a name too long says why" 1 "name too long" "$ustconv" quill-to-text "$long.cue" x.ust
# 249 characters: the staged name beside it is longer than a folder takes.
name249=$(printf 'n%.0s' $(seq 1 245)).ust
expect_run "a destination of 249 characters" 0 "" "$ustconv" quill-to-text c0021.cue "$name249"
[ -s "$name249" ] || fail "a destination of 249 characters: not written"
truncate -s 1100M huge.ust
start=$(date +%s)
expect_run "a too large text on standard input" 1 "- is larger than any show text" "$ustconv" text-to-quill - c0090.cue <huge.ust
[ $(($(date +%s) - start)) -lt 5 ] || fail "a too large text on standard input: not refused at once"
rm huge.ust
expect_run "a source given twice in a batch" 1 "" "$ustconv" quill-to-text -o twice c0021.cue c0021.cue
grep -qF "c0021.cue is given twice" "$work/stdout" "$work/stderr" || fail "a source given twice: not named so"
cp c0011.ust "$(printf 'caf\xe9.ust')"
cp c0011.ust "café.ust"
"$ustconv" text-to-quill -o json --json "$(printf 'caf\xe9.ust')" café.ust >"$work/json" 2>/dev/null
python3 -c 'import json,sys; sources=[r["source"] for r in json.load(open(sys.argv[1]))["results"]]; sys.exit(0 if sources == ["caf\udce9.ust", "café.ust"] else 1)' "$work/json" ||
  { fail "--json file names: not UTF-8 with the other bytes escaped"; cat "$work/json"; }
"$ustconv" inspect --json absent.cue >"$work/json" 2>/dev/null
python3 -c 'import json,sys; sys.exit(0 if "failure" in json.load(open(sys.argv[1])) else 1)' "$work/json" ||
  fail "inspect --json of a file it cannot read: no failure object"
# Every write to a full standard output is a failure.
for command in "inspect c0021.cue" "inspect --json c0021.cue" "check c0011.ust --family quill" "--help" \
  "quill-to-text c0021.cue -" "text-to-quill -o full c0011.ust"; do
  expect_run "$command on a full standard output" 1 "" sh -c "exec \"\$0\" $command >/dev/full" "$ustconv"
done
cd "$work"

# --- Imports killed at random points -------------------------------------
same_show() {  # folder, folder, base name: the four files alike (or missing alike) in both
  local extension
  for extension in cue lib pat txt; do
    if [ -f "$1/$3.$extension" ] || [ -f "$2/$3.$extension" ]; then
      cmp -s "$1/$3.$extension" "$2/$3.$extension" || return 1
    fi
  done
}

# Runs the command and stops it at a random point within `span` µs, with
# SIGTERM on odd points and SIGINT on even ones (left in $signal, $delay_us).
kill_at_random_point() {  # point, span in µs, command...
  local point=$1 span=$2 pid
  shift 2
  signal=TERM
  [ $((point % 2)) -eq 0 ] && signal=INT
  delay_us=$(((RANDOM * 32768 + RANDOM) % span))
  "$@" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -$signal $pid 2>/dev/null
  wait $pid 2>/dev/null
}

# After a kill: the show is wholly the old one or wholly the new one (by the
# comparison given), and nothing is left behind. Counts in whole_old, whole_new.
judge_killed_show() {  # what, comparison, show folder, old folder, new folder, base name
  local what=$1 same=$2 show=$3 left
  if $same "$show" "$4" "$6"; then whole_old=$((whole_old + 1))
  elif $same "$show" "$5" "$6"; then whole_new=$((whole_new + 1))
  else fail "$what killed (SIG$signal) after ${delay_us} us: a show of two versions: $(ls -l "$show")"; fi
  left=$(leftovers "$show")
  [ -z "$left" ] || { fail "$what killed (SIG$signal) after ${delay_us} us: left $left"; rm -rf "${TEMP:?}"/*; }
}

for family in quill r8; do
  letter=c conversion=text-to-quill old_text=c0011.ust
  [ $family = r8 ] && letter=v conversion=text-to-r8 old_text=v0011.ust
  mkdir -p "$work/kill/$family/new" "$work/kill/$family/old"
  "$make_big_show" $family 10000 "$work/kill/$family/big" >/dev/null
  big="$work/kill/$family/big.ust"
  "$ustconv" $conversion "$big" "$work/kill/$family/new/${letter}0050.cue" 2>/dev/null
  "$ustconv" $conversion "$examples/$old_text" "$work/kill/$family/old/${letter}0050.cue" 2>/dev/null
  # Kill points spread over the whole run, its commit included.
  start=$(date +%s%N)
  "$ustconv" $conversion "$big" "$work/kill/$family/new/${letter}0050.cue" 2>/dev/null
  span_us=$((($(date +%s%N) - start) / 1000 * 5 / 4 + 1))
  show="$work/kill/$family/show"
  whole_old=0 whole_new=0
  for point in $(seq 1 60); do
    if [ ! -d "$show" ] || ! same_show "$show" "$work/kill/$family/old" ${letter}0050; then
      rm -rf "$show"
      cp -r "$work/kill/$family/old" "$show"
    fi
    kill_at_random_point $point $span_us "$ustconv" $conversion "$big" "$show/${letter}0050.cue"
    judge_killed_show "$family import" same_show "$show" "$work/kill/$family/old" "$work/kill/$family/new" ${letter}0050
  done
  echo "$family: 60 kills, $whole_old shows left old, $whole_new new"
  # An export and a check leave nothing behind either.
  export_conversion=quill-to-text
  [ $family = r8 ] && export_conversion=r8-to-text && cp "$work/kill/$family/big.MIX" "$work/kill/$family/new/v0050.MIX"
  "$ustconv" $export_conversion "$work/kill/$family/new/${letter}0050.cue" "$work/kill/$family/whole.ust" 2>/dev/null
  for point in $(seq 1 10); do
    rm -f "$work/kill/$family/new/out.ust"
    "$ustconv" $export_conversion "$work/kill/$family/new/${letter}0050.cue" "$work/kill/$family/new/out.ust" 2>/dev/null &
    pid=$!
    sleep "$(printf '0.%06d' $(((RANDOM * 32768 + RANDOM) % span_us)))"
    kill -TERM $pid 2>/dev/null
    wait $pid 2>/dev/null
    [ ! -e "$work/kill/$family/new/out.ust" ] || cmp -s "$work/kill/$family/new/out.ust" "$work/kill/$family/whole.ust" ||
      fail "$family export killed: a text cut short"
    left=$(leftovers "$work/kill/$family/new")
    [ -z "$left" ] || { fail "$family export killed: left $left"; rm -f "$work/kill/$family/new"/.*.????????????????; }
    "$ustconv" check "$big" --family $family >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%06d' $(((RANDOM * 32768 + RANDOM) % span_us)))"
    kill -INT $pid 2>/dev/null
    wait $pid 2>/dev/null
    [ -z "$(ls -A "$TEMP")" ] || { fail "$family check killed: TEMP holds $(ls -A "$TEMP")"; rm -rf "${TEMP:?}"/*; }
  done
done

# --- Show-to-show conversions killed at random points --------------------
# The show written and its device file are one: wholly old or wholly new.
same_show_and_devices() {  # folder, folder, base name
  same_show "$1" "$2" "$3" && cmp -s "$1/$3.MIX" "$2/$3.MIX"
}
for family in quill r8; do
  letter=c other=v other_text=v0011.ust other_import=text-to-r8
  [ $family = r8 ] && letter=v other=c other_text=c0011.ust other_import=text-to-quill
  # 2 000 cues: a convert reads, writes, checks and imports the show, which
  # takes long enough under the sanitizers with fewer.
  converted="$work/kill/$family/converted"
  mkdir -p "$converted/source"
  "$make_big_show" $family 2000 "$converted/source/medium" >/dev/null
  source="$converted/source/${letter}0070.cue"
  "$ustconv" text-to-$family "$converted/source/medium.ust" "$source" 2>/dev/null
  cp "$converted/source/medium.MIX" "$converted/source/${letter}0070.MIX"
  mkdir -p "$converted/old" "$converted/new"
  "$ustconv" $other_import "$examples/$other_text" "$converted/old/${other}0060.cue" 2>/dev/null
  cp "$examples/${other}0011.MIX" "$converted/old/${other}0060.MIX" 2>/dev/null ||
    cp "$examples/${other}0021.MIX" "$converted/old/${other}0060.MIX"
  start=$(date +%s%N)
  "$ustconv" convert "$source" "$converted/new/${other}0060.cue" 2>/dev/null ||
    fail "$family show to the other family: the conversion that is not killed failed"
  span_us=$((($(date +%s%N) - start) / 1000 * 5 / 4 + 1))
  show="$converted/show"
  whole_old=0 whole_new=0
  for point in $(seq 1 30); do
    rm -rf "$show"
    cp -r "$converted/old" "$show"
    kill_at_random_point $point $span_us "$ustconv" convert "$source" "$show/${other}0060.cue"
    judge_killed_show "$family convert" same_show_and_devices "$show" "$converted/old" "$converted/new" ${other}0060
  done
  echo "$family to the other family: 30 kills, $whole_old shows left old, $whole_new new"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of file safety failed"
  exit 1
fi
echo "file safety: all checks passed"

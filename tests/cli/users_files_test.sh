#!/usr/bin/env bash
# Users' files come first: no conversion writes over a file it reads, a failed
# conversion leaves every file as it was, endless or huge inputs end at once
# with a message, work directories go, names are found whatever their case.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
export TEMP="$work/temp"
mkdir "$TEMP"

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run() {  # description, expected exit status, command... (at most 20 seconds)
  local description=$1 expected=$2
  shift 2
  timeout 20 "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$description: exit $status, expected $expected"
    sed 's/^/  stderr: /' "$work/stderr"
  fi
}

expect_in() {  # description, file, text
  grep -qF -- "$3" "$2" || { fail "$1: '$3' not in $(basename "$2")"; sed 's/^/  /' "$2"; }
}

snapshot() {  # a folder's names and contents
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum; find . -print | sort)
}

same_as() {  # description, folder, snapshot taken before
  [ "$(snapshot "$2")" = "$3" ] || fail "$1: the files of $(basename "$2") changed"
}

temp_is_empty() {  # description
  [ -z "$(ls -A "$TEMP")" ] || { fail "$1: TEMP holds $(ls -A "$TEMP")"; rm -rf "${TEMP:?}"/*; }
}

mkdir "$work/q" "$work/r"
cp "$examples"/c0021.* "$work/q/"
cp "$examples"/v0021.* "$work/r/"

# --- A destination that is a file the conversion reads --------------------
before=$(snapshot "$work/q")
for name in c0021.cue c0021.lib c0021.pat c0021.txt c0021.MIX ./c0021.pat; do
  run "quill-to-text onto $name" 1 "$ustconv" quill-to-text "$work/q/c0021.cue" "$work/q/$name"
  expect_in "quill-to-text onto $name" "$work/stderr" "ERROR - destination is a file this conversion reads !!!"
  same_as "quill-to-text onto $name" "$work/q" "$before"
done
ln "$work/q/c0021.lib" "$work/q/hard-link.ust"
ln -s c0021.cue "$work/q/soft-link.ust"
before=$(snapshot "$work/q")
for name in hard-link.ust soft-link.ust; do
  run "quill-to-text onto $name" 1 "$ustconv" quill-to-text "$work/q/c0021.cue" "$work/q/$name"
  same_as "quill-to-text onto $name" "$work/q" "$before"
done
rm "$work/q/hard-link.ust" "$work/q/soft-link.ust"
before=$(snapshot "$work/r")
for name in v0021.cue v0021.pat v0021.lib v0021.MIX v0021.txt; do
  run "r8-to-text onto $name" 1 "$ustconv" r8-to-text "$work/r/v0021.cue" "$work/r/$name"
  expect_in "r8-to-text onto $name" "$work/stderr" "ERROR - destination is a file this conversion reads !!!"
  same_as "r8-to-text onto $name" "$work/r" "$before"
done
# An import proposes cXXXY.cue, whose play-text or library file is the source.
mkdir "$work/i"
cp "$examples/c0011.ust" "$work/i/c0061.txt"
cp "$examples/v0011.ust" "$work/i/v0061.txt"
cp "$examples/c0011.ust" "$work/i/c0071.lib"
before=$(snapshot "$work/i")
for conversion in "text-to-quill c0061.txt" "text-to-r8 v0061.txt" "text-to-quill c0071.lib"; do
  set -- $conversion
  run "$conversion" 1 "$ustconv" "$1" "$work/i/$2"
  expect_in "$conversion" "$work/stderr" "ERROR - destination is a file this conversion reads !!!"
  same_as "$conversion" "$work/i" "$before"
done
temp_is_empty "imports onto their source"

# --- A failed conversion leaves an existing destination as it was ---------
printf 'an earlier text\r\n' >"$work/keep.ust"
keep=$(sha256sum <"$work/keep.ust")
mkdir "$work/nomix" "$work/nopat"
cp "$examples"/v0021.cue "$examples"/v0021.pat "$examples"/v0021.lib "$work/nomix/"
cp "$examples"/c0021.cue "$examples"/c0021.lib "$work/nopat/"
run "R8 export without its mix file" 1 "$ustconv" r8-to-text "$work/nomix/v0021.cue" "$work/keep.ust"
expect_in "R8 export without its mix file" "$work/stderr" "$work/nomix/v0021.MIX"
run "Quill export without its patch file" 1 "$ustconv" quill-to-text "$work/nopat/c0021.cue" "$work/keep.ust"
expect_in "Quill export without its patch file" "$work/stderr" "ERROR - can't open patch file !!!"
expect_in "Quill export without its patch file" "$work/stderr" "$work/nopat/c0021.pat"
[ "$(sha256sum <"$work/keep.ust")" = "$keep" ] || fail "keep.ust changed after failed exports"
[ "$(ls -A "$work" | grep -c '^\.keep')" -eq 0 ] || fail "a temporary file stayed beside keep.ust"

# A device is no destination: it is refused before anything is read.
run "export to a device" 1 "$ustconv" quill-to-text "$work/q/c0021.cue" /dev/full
expect_in "export to a device" "$work/stderr" "ERROR - destination is not a regular file !!!"

# An import with a device among its show files leaves the earlier show whole.
mkdir "$work/show"
run "first import" 0 "$ustconv" text-to-quill "$examples/c0011.ust" "$work/show/c0011.cue"
printf 'CUE 9\r\nENDDATA\r\n' >"$work/other.ust"
ln -sf /dev/full "$work/show/c0011.txt"
before=$(snapshot "$work/show")
run "import onto a device" 1 "$ustconv" text-to-quill "$work/other.ust" "$work/show/c0011.cue"
expect_in "import onto a device" "$work/stderr" "ERROR - destination is not a regular file !!!"
same_as "import onto a device" "$work/show" "$before"
rm "$work/show/c0011.txt"
temp_is_empty "import onto a device"

if [ "$(id -u)" -ne 0 ]; then  # root writes in read-only folders
  mkdir "$work/locked"
  cp "$work/keep.ust" "$work/locked/c0021.ust"
  chmod a-w "$work/locked"
  run "export into a read-only folder" 1 "$ustconv" quill-to-text "$work/q/c0021.cue" "$work/locked/c0021.ust"
  expect_in "export into a read-only folder" "$work/stderr" "ERROR - can't open destination file !!!"
  [ "$(sha256sum <"$work/locked/c0021.ust")" = "$keep" ] || fail "read-only folder: destination changed"
  chmod u+w "$work/locked"
fi

# --- Endless and huge inputs end at once --------------------------------
for device in /dev/zero /dev/urandom; do
  for conversion in "quill-to-text keep.ust" "r8-to-text keep.ust" "text-to-quill show/c0099.cue" \
                    "text-to-r8 show/v0099.cue"; do
    set -- $conversion
    run "$1 of $device" 1 "$ustconv" "$1" "$device" "$work/$2"
    expect_in "$1 of $device" "$work/stderr" "$device is not a regular file"
  done
done
ln -sf /dev/zero "$work/nopat/c0021.pat"
run "Quill export with an endless patch file" 1 "$ustconv" quill-to-text "$work/nopat/c0021.cue" "$work/keep.ust"
expect_in "Quill export with an endless patch file" "$work/stderr" "$work/nopat/c0021.pat is not a regular file"
truncate -s 5G "$work/huge.cue"
run "a show file larger than any show" 1 "$ustconv" r8-to-text "$work/huge.cue" "$work/keep.ust"
expect_in "a show file larger than any show" "$work/stderr" "$work/huge.cue is larger than any show file"
truncate -s 2G "$work/huge.ust"
run "a show text larger than any show text" 1 "$ustconv" text-to-r8 "$work/huge.ust" "$work/show/v0099.cue"
expect_in "a show text larger than any show text" "$work/stderr" "$work/huge.ust is larger than any show text"
[ "$(sha256sum <"$work/keep.ust")" = "$keep" ] || fail "keep.ust changed after refused inputs"
# Memory that runs out is a message and a status, not an abort (address
# sanitizer builds cannot run under a memory limit).
if ! ldd "$ustconv" | grep -q asan; then
  truncate -s 3G "$work/large.cue"
  run "out of memory" 1 bash -c "ulimit -v 1000000 && exec \"$ustconv\" quill-to-text \"$work/large.cue\" \"$work/keep.ust\""
  expect_in "out of memory" "$work/stderr" "Error - memory allocation impossible !!!"
  expect_in "out of memory" "$work/stderr" "(status -25)"
fi
rm -f "$work/huge.cue" "$work/huge.ust" "$work/large.cue"
temp_is_empty "refused inputs"

# --- Long words ----------------------------------------------------------
# A word of megabytes as a keyword, a block of another desk, a cue number, a
# value and a label: every command reads it, and every warning and check
# line names such a word by its first 40 characters.
long_words() {  # size [count]: a show text with (the first count) words of that many bytes before its ENDDATA
  python3 - "$examples/c0011.ust" "$@" <<'PY'
import sys
text = open(sys.argv[1], 'rb').read()
size = int(sys.argv[2])
end = text.rfind(b'ENDDATA')
words = [b'W' * size, b'$' + b'B' * size, b'CUE ' + b'1' * size, b'$$' + b'D' * size,
         b'CUE 9.0\r\nCHAN 01@' + b'7' * size, b'TEXT ' + b'T' * size, b'SET CHANNELS ' + b'9' * size]
words = words[:int(sys.argv[3])] if len(sys.argv) > 3 else words
sys.stdout.buffer.write(text[:end] + b'\r\n'.join(words) + b'\r\n' + text[end:])
PY
}
long_words 5000000 >"$work/long.ust"
mkdir "$work/long"
for command in "check --family quill long.ust" "check --family r8 long.ust" "check --json --family quill long.ust" \
               "check --json --family r8 long.ust" "text-to-quill long.ust long/c0031.cue" \
               "text-to-r8 long.ust long/v0031.cue" "convert long.ust long/c0032.cue" \
               "text-to-r8 -o long -j 2 long.ust long.ust" "text-to-quill -o long --json long.ust"; do
  (cd "$work" && run "long words: $command" 0 "$ustconv" $command)
  longest=$(cat "$work/stdout" "$work/stderr" | wc -L)
  [ "$longest" -lt 2000 ] || fail "long words: $command writes a line of $longest characters"
  case $command in
    "check --family quill"*)
      grep -qE '^skipped: W{40} 1 line' "$work/stdout" || fail "long words: check does not name the keyword"
      grep -qF 'skipped blocks: $BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB 1' "$work/stdout" ||
        fail "long words: check does not name the block" ;;
  esac
done
for command in "lint long.ust" "lint --json long.ust"; do  # a text of another desk's words: exit 1
  (cd "$work" && run "long words: $command" 1 "$ustconv" $command)
  ! grep -qE 'W{41}|B{41}|D{41}|1{41}|7{41}|T{41}|9{41}' "$work/stdout" "$work/stderr" ||
    fail "long words: $command quotes more than 40 characters of a word"
done
# A word costs no more than its size: each command reads a text with words
# of 100 MB (a keyword, a block, a cue number) within 300 MB of address space (not in address sanitizer builds).
if ! ldd "$ustconv" | grep -q asan; then
  long_words 100000000 3 >"$work/long.ust"
  for command in "check --family quill long.ust" "check --json --family r8 long.ust" \
                 "text-to-quill long.ust long/c0033.cue" "text-to-r8 long.ust long/v0033.cue"; do
    (cd "$work" && run "100 MB words: $command" 0 bash -c "ulimit -v 300000 && exec \"$ustconv\" $command")
  done
fi
rm -rf "$work/long.ust" "$work/long"
temp_is_empty "long words"

# --- TEMP and the work directory ---------------------------------------
mkdir "$work/my temp"
run "TEMP with a blank" 0 env TEMP="$work/my temp" "$ustconv" text-to-quill "$examples/c0011.ust" "$work/show/c0012.cue"
[ -z "$(ls -A "$work/my temp")" ] || fail "work files left in a TEMP with a blank"
mkdir "$work/tmpdir"
run "empty TEMP" 0 env TEMP= TMPDIR="$work/tmpdir" "$ustconv" text-to-quill "$examples/c0011.ust" "$work/show/c0012.cue"
[ -z "$(ls -A "$work/tmpdir")" ] || fail "work files left in TMPDIR"
printf 'SET $SPOTS_M 300\r\nCUE 1\r\nCHAN 1 50\r\n' >"$work/refused.ust"
run "failed import" 1 "$ustconv" text-to-r8 "$work/refused.ust" "$work/show/v0012.cue"
temp_is_empty "failed import"
run "failed import, work files kept" 1 "$ustconv" text-to-r8 --keep-work-files "$work/refused.ust" "$work/show/v0012.cue"
kept=$(sed -n 's/^ustconv: work files kept in //p' "$work/stderr")
[ -n "$kept" ] && [ -f "${kept}v0012.cue" ] || fail "--keep-work-files: no work directory named ($kept)"
case "$kept" in "$TEMP"/*) ;; *) fail "--keep-work-files: $kept is not inside TEMP" ;; esac
rm -rf "${TEMP:?}"/*

# --- Names -------------------------------------------------------------
mkdir "$work/my.shows"
for file in "$work"/q/c0021.*; do cp "$file" "$work/my.shows/$(basename "$file")"; done
mv "$work/my.shows/c0021.cue" "$work/my.shows/c0021"
run "a show without extension in a folder with a point" 0 "$ustconv" quill-to-text "$work/my.shows/c0021"
[ -f "$work/my.shows/c0021.ust" ] || fail "no my.shows/c0021.ust"
[ -e "$work/my.ust" ] && fail "my.ust written in the parent folder"
run "lower-case Quill show" 0 "$ustconv" quill-to-text "$work/q/c0021.cue" "$work/lower-q.ust"
run "lower-case R8 show" 0 "$ustconv" r8-to-text "$work/r/v0021.cue" "$work/lower-r.ust"
mkdir "$work/upper"
for file in "$work"/q/c0021.* "$work"/r/v0021.*; do
  cp "$file" "$work/upper/$(basename "$file" | tr a-z A-Z)"
done
run "upper-case Quill show" 0 "$ustconv" quill-to-text "$work/upper/C0021.CUE" "$work/upper-q.ust"
cmp -s "$work/lower-q.ust" "$work/upper-q.ust" || fail "the upper-case Quill show gives another text"
run "upper-case R8 show" 0 "$ustconv" r8-to-text "$work/upper/V0021.CUE" "$work/upper-r.ust"
cmp -s "$work/lower-r.ust" "$work/upper-r.ust" || fail "the upper-case R8 show gives another text"
# An import over an upper-case show replaces its files, under their names.
run "import over an upper-case show" 0 "$ustconv" text-to-quill "$examples/c0011.ust" "$work/upper/C0021.CUE"
[ "$(ls "$work/upper" | grep -ci '^c0021')" -eq 5 ] || fail "the import wrote beside the upper-case show: $(ls "$work/upper")"

# A text with nothing of a show in it replaces no show.
before=$(snapshot "$work/show")
: >"$work/empty.ust"
printf 'Dear stage manager,\r\nplease find the show attached.\r\n' >"$work/letter.ust"
for text in empty.ust letter.ust; do
  for conversion in "text-to-quill c0011.cue" "text-to-r8 v0011.cue"; do
    set -- $conversion
    run "$1 of $text" 1 "$ustconv" "$1" "$work/$text" "$work/show/$2"
    expect_in "$1 of $text" "$work/stderr" "ERROR - nothing in the source file is show text !!!"
  done
done
same_as "imports of texts without show lines" "$work/show" "$before"
temp_is_empty "imports of texts without show lines"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of users' files failed"
  exit 1
fi
echo "users' files checks passed"

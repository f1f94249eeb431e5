#!/usr/bin/env bash
# ustconv.exe under Wine against the Linux build: the same bytes for every
# conversion and report, and the user's files as safe as on Linux, with
# Windows names (case, ".\", drive letters, "\\?\", long paths, device names,
# letters outside ASCII).
#   wine_cli_test.sh WINDOWS_USTCONV LINUX_USTCONV EXAMPLES_DIR
# WINDOWS_USTCONV is a command that runs ustconv.exe (a wrapper around wine).
set -uo pipefail
win=$(realpath "$1")
linux=$(realpath "$2")
examples=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
same_bytes() { cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"; }
digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }

# Wine's TEMP, as a POSIX path.
temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
temp_before=$(ls "$temp" 2>/dev/null | grep -E '^ustconv-[0-9a-f]{16}$')

mkdir "$work/linux" "$work/windows"
for side in linux windows; do cp "$examples"/* "$work/$side/"; done

# Runs one command line on both sides in their folders; the exit statuses,
# standard output and standard error must agree byte for byte.
both() {
  local name=$1
  shift
  (cd "$work/linux" && "$linux" "$@" >"../$name.linux.out" 2>"../$name.linux.err"; echo $? >"../$name.linux.rc")
  (cd "$work/windows" && "$win" "$@" >"../$name.windows.out" 2>"../$name.windows.err"; echo $? >"../$name.windows.rc")
  for stream in rc out err; do
    same_bytes "$work/$name.linux.$stream" "$work/$name.windows.$stream" "$name ($stream)"
  done
}

# The four conversions of the examples, and back.
both quill-to-text quill-to-text c0021.cue c0021.ust
both r8-to-text r8-to-text v0021.cue v0021.ust
both text-to-quill text-to-quill c0011.ust c0011.cue
both text-to-r8 text-to-r8 v0011.ust v0011.cue
both quill-back quill-to-text c0011.cue c0011-back.ust
both r8-back r8-to-text v0011.cue v0011-back.ust
both usitt quill-to-text c0021.cue usitt.ust --usitt
both stdout r8-to-text v0021.cue -
# Show to show, batches on four threads, check and inspect.
both convert convert c0021.cue v0031.cue
both convert-back convert v0021.cue c0041.cue
mkdir -p "$work/linux/texts" "$work/windows/texts"
for n in 1 2 3 4 5 6; do
  for side in linux windows; do cp "$examples/c0011.ust" "$work/$side/texts/night$n.ust"; done
done
both batch text-to-quill -o batch -j 4 texts/night1.ust texts/night2.ust texts/night3.ust texts/night4.ust \
  texts/night5.ust texts/night6.ust
both batch-export quill-to-text -o batch-text -j 4 c0021.cue c0011.cue c0041.cue
both check check c0011.ust --family quill
both check-json check v0011.ust --family r8 --json
both inspect inspect c0021.cue --levels
both inspect-json inspect v0021.cue --json
same_bytes <(digest "$work/linux") <(digest "$work/windows") "the files written"

cd "$work/windows" || exit 1
before=$(digest .)
# A destination that is a file the conversion reads, in another case or
# through ".\": refused, every file as it was.
for destination in C0021.CUE '.\c0021.cue' '.\C0021.PAT' 'texts\..\c0021.lib'; do
  "$win" convert c0021.cue "$destination" >/dev/null 2>&1 && fail "convert c0021.cue $destination succeeded"
  "$win" quill-to-text c0021.cue "$destination" >/dev/null 2>&1 &&
    fail "quill-to-text c0021.cue $destination succeeded"
done
"$win" text-to-quill 'texts\night1.ust' 'TEXTS\NIGHT1.UST' >/dev/null 2>&1 && fail "an import over its own text succeeded"
# Device names are never files to write, with or without an extension.
for destination in CON NUL nul.ust 'texts\aux.ust' COM1 lpt9.ust 'CON .ust'; do
  "$win" quill-to-text c0021.cue "$destination" >/dev/null 2>&1 && fail "quill-to-text wrote to $destination"
done
[ "$(digest .)" = "$before" ] || fail "a refused conversion changed a file"

# A failed conversion leaves the destination as it was, with nothing beside it.
head -c 700 c0021.cue >cut.cue
for name in lib pat txt MIX; do cp "c0021.$name" "cut.$name"; done
cp c0021.ust kept.ust
"$win" quill-to-text cut.cue kept.ust >/dev/null 2>&1 && fail "a cut show converted"
same_bytes c0021.ust kept.ust "the destination of a failed conversion"
ls -a | grep -q '^\.kept' && fail "a staged file was left beside kept.ust"
# A missing destination folder says so.
message=$("$win" quill-to-text c0021.cue 'absent\x.ust' 2>&1) && fail "a conversion into a missing folder succeeded"
grep -q "can't open destination file" <<<"$message" || fail "missing folder: $message"
grep -q 'absent\\x.ust' <<<"$message" || fail "missing folder not named: $message"
# A read-only destination folder: Wine maps it to the POSIX folder's mode,
# which root ignores.
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && chmod 555 locked
  message=$("$win" quill-to-text c0021.cue 'locked\x.ust' 2>&1) && fail "a conversion into a read-only folder succeeded"
  grep -q "can't open destination file" <<<"$message" || fail "read-only folder: $message"
  chmod 755 locked
else
  echo "not run as root: a read-only folder (root writes everywhere)"
fi

# Names of every kind: letters outside ASCII, a drive letter, "\\?\", a
# path of more than 260 characters.
mkdir Théâtre
cp c0021.cue c0021.lib c0021.pat c0021.txt c0021.MIX Théâtre/
"$win" quill-to-text 'Théâtre\c0021.cue' >/dev/null 2>&1 || fail "Théâtre\\c0021.cue did not convert"
same_bytes c0021.ust Théâtre/c0021.ust "the show in Théâtre"
"$win" text-to-r8 v0011.ust 'Théâtre\Übung\v0012.cue' >/dev/null 2>&1 && fail "a missing folder with accents worked"
"$win" text-to-r8 -o 'Théâtre/Übung' v0011.ust >/dev/null 2>&1 || fail "-o Théâtre/Übung failed"
same_bytes ../linux/v0011.cue 'Théâtre/Übung/v0011.cue' "the R8 show in Théâtre/Übung"
"$win" text-to-quill -o 'Théâtre\Générale' 'texts\night1.ust' >batch.out 2>&1 || fail "-o Théâtre\Générale failed"
grep -qF 'texts\night1.ust -> Théâtre\Générale\c0010.cue (next free show name)' batch.out ||
  fail "-o with \\: $(cat batch.out)"
same_bytes ../linux/c0011.cue 'Théâtre/Générale/c0010.cue' "the Quill show in Théâtre\Générale"
drive_path=$(winepath -w "$PWD/c0021.cue" 2>/dev/null)
"$win" quill-to-text "$drive_path" drive.ust >/dev/null 2>&1 || fail "$drive_path did not convert"
same_bytes c0021.ust drive.ust "the show named with a drive letter"
"$win" quill-to-text "\\\\?\\$drive_path" prefixed.ust >/dev/null 2>&1 || fail "\\\\?\\$drive_path did not convert"
same_bytes c0021.ust prefixed.ust "the show named with \\\\?\\"
long=$(printf 'a-folder-name-of-fifty-characters-for-a-long-path%02d/' 1 2 3 4 5 6)
mkdir -p "$long"
cp c0021.cue c0021.lib c0021.pat c0021.txt c0021.MIX "$long"
"$win" quill-to-text "${long//\//\\}c0021.cue" >/dev/null 2>&1 || fail "a path of ${#long} characters did not convert"
same_bytes c0021.ust "${long}c0021.ust" "the show at a long path"

# No work directory left in TEMP.
work_directories() { ls "$temp" 2>/dev/null | grep -E '^ustconv-[0-9a-f]{16}$'; }
left=$(comm -13 <(echo "$temp_before") <(work_directories))
[ -z "$left" ] || fail "work directories left in $temp: $left"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "wine_cli_test: all passed"

#!/usr/bin/env bash
# The command line documents itself: every subcommand has examples in its
# --help and is in the man page and in the bash completion, which completes
# subcommands, options and show file names.
set -u
ustconv=$(realpath "$1")
root=$(realpath "$2")
man_page="$root/docs/ustconv.1"
completion="$root/src/cli/ustconv.bash-completion"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Into a file first: ustconv's own exit status is checked, not a pipe's.
"$ustconv" --help >help.out 2>&1 || fail "--help: exit $?"
subcommands=$(sed -n '/^Subcommands:/,/^$/p' help.out | awk 'NR > 1 && NF { print $1 }')
[ "$(echo "$subcommands" | wc -w)" -ge 6 ] || fail "subcommands in --help: $subcommands"
grep -q '^Examples:' help.out || fail "ustconv --help has no examples"
for sub in $subcommands; do
  "$ustconv" "$sub" --help >help.out 2>&1 || fail "$sub --help: exit $?"
  grep -q '^Examples:' help.out || fail "$sub --help has no examples"
  grep -q "^  ustconv $sub " help.out || fail "$sub --help has no example of $sub"
  sed "s/\\\\//g" "$man_page" | grep -qF -- "$sub" || fail "$sub is not in the man page"
  grep -qw -- "$sub" "$completion" || fail "$sub is not completed"
done
rm -f help.out

if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$man_page" 2>&1)
  [ -z "$warnings" ] || fail "man page: $warnings"
fi

# The completion under stand-ins for bash-completion's helpers.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/c0011.cue" "$work/show.ust" "$work/notes.txt"
complete_words() {  # the words typed so far, the last one being completed
  bash -c '
    _init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
    _filedir() { local pattern=${1:-*}; shopt -s extglob nullglob; COMPREPLY=(); for f in "$cur"*; do
      [[ "$pattern" == -d ]] && { [[ -d $f ]] && COMPREPLY+=("$f"); continue; }
      [[ "${f##*.}" == $pattern ]] && COMPREPLY+=("$f"); done; }
    complete() { :; }
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _ustconv
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$completion" "$@"
}
cd "$work"
[ "$(complete_words ustconv "")" = "$(echo "$subcommands" --help --version | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "subcommands completed: $(complete_words ustconv "")"
[ "$(complete_words ustconv inspect --)" = "--help --json --levels " ] || fail "inspect options: $(complete_words ustconv inspect --)"
[ "$(complete_words ustconv quill-to-text "")" = "c0011.cue show.ust " ] ||
  fail "show file names: $(complete_words ustconv quill-to-text "")"
[ "$(complete_words ustconv text-to-r8 -o out -j 2 "")" = "c0011.cue show.ust " ] ||
  fail "names after options: $(complete_words ustconv text-to-r8 -o out -j 2 "")"

if [ "$failures" -ne 0 ]; then
  echo "$failures documentation check(s) failed"
  exit 1
fi
echo "documentation checks passed"

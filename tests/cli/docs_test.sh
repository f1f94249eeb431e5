#!/usr/bin/env bash
# The command line documents itself: every subcommand has examples in its
# --help and is in the man page; the bash completion completes the
# subcommands, options and family keys the program's help names, and show
# file names.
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
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' "$completion" "$@"
}
cd "$work"
expect_completed() {  # what: the candidates expected, then the words typed
  local what=$1 expected=$2; shift 2
  local got; got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "$what: '$got', not '$expected'"
}
expect_completed "subcommands" "$(echo "$subcommands" --help --version | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ')" "$ustconv" ""
expect_completed "inspect options" "--help --json --levels " "$ustconv" inspect --
expect_completed "export options" \
  "--force --help --jobs --json --keep-work-files --list --output-dir --quiet --usitt --verbose " \
  "$ustconv" quill-to-text --
expect_completed "import options" "--force --help --jobs --json --keep-work-files --output-dir --quiet --verbose " \
  "$ustconv" text-to-r8 -o out --
expect_completed "family keys" "quill r8 " "$ustconv" check desk.asc --family ""
expect_completed "family keys from r" "r8 " "$ustconv" check -f r
expect_completed "show file names" "c0011.cue show.ust " "$ustconv" quill-to-text ""
expect_completed "names after options" "c0011.cue show.ust " "$ustconv" text-to-r8 -o out -j 2 ""

# A program that knows a third family: its subcommands and key are
# completed with no edit of the completion.
cat >"$work/lantern-ustconv" <<'HELP'
#!/bin/sh
case "$1" in
  --help) printf 'Subcommands:\n  lantern-to-text  Lantern show to show text\n  check  what importing\n\nExamples:\n' ;;
  check) printf 'Options:\n  -h,--help  Print this help\n  -f,--family TEXT:{quill,r8,lantern} REQUIRED\n\n' ;;
  lantern-to-text) printf 'Options:\n  -h,--help  Print this help\n  --usitt  plain\n\n  -x in the footer\n' ;;
esac
HELP
chmod +x "$work/lantern-ustconv"
expect_completed "a third family's subcommands" "--help --version check lantern-to-text " "$work/lantern-ustconv" ""
expect_completed "a third family's key" "lantern " "$work/lantern-ustconv" check -f l
expect_completed "a third family's options" "--help --usitt -h " "$work/lantern-ustconv" lantern-to-text -

if [ "$failures" -ne 0 ]; then
  echo "$failures documentation check(s) failed"
  exit 1
fi
echo "documentation checks passed"

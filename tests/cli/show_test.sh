#!/usr/bin/env bash
# ustconv show and diff: every example and generated show is the same as
# its own export and as the text it was imported from; one change of each
# kind in a text is named exactly, alone, in text and JSON; show --json
# lists the cues of the export with their levels and times, under the keys
# docs/show-json.md lists; files that cannot be read.
set -u
ustconv=$(realpath "$1")
examples=$(realpath "$2")
make_show=$(realpath "$3")
docs=$(realpath "$4")
foreign="$(dirname "$(realpath "$0")")/../fixtures/foreign"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work"
cp "$examples"/* .

# expect_diff STATUS A B: diff exits STATUS and prints nothing when it is 0.
expect_diff() {
  local want=$1 a=$2 b=$3 got
  "$ustconv" diff "$a" "$b" >diff.out 2>diff.err
  got=$?
  [ "$got" -eq "$want" ] || fail "diff $a $b: exit $got, not $want: $(head -5 diff.out diff.err)"
  # Only what a form cannot hold may be listed when they play the same.
  if [ "$want" -eq 0 ] && [ -s diff.out ] && [ "$(head -1 diff.out)" != "what the form cannot hold:" ]; then
    fail "diff $a $b printed: $(head -5 diff.out)"
  fi
}

# The example shows against themselves and their exports, the example texts
# against themselves and the shows imported from them.
for show in c0021 v0021; do
  family=$([ "$show" = c0021 ] && echo quill || echo r8)
  "$ustconv" "$family-to-text" "$show.cue" "$show.ust" >/dev/null 2>&1 || fail "$show export"
  expect_diff 0 "$show.cue" "$show.cue"
  expect_diff 0 "$show.cue" "$show.ust"
  expect_diff 0 "$show.ust" "$show.cue"
done
mkdir -p imported
for text in c0011 v0011; do
  family=$([ "$text" = c0011 ] && echo quill || echo r8)
  expect_diff 0 "$text.ust" "$text.ust"
  TEMP="$work" "$ustconv" "text-to-$family" -q "$text.ust" "imported/$text.cue" >/dev/null 2>&1 || fail "$text import"
  [ "$family" = r8 ] && cp "$text.MIX" imported/
  "$ustconv" "$family-to-text" "imported/$text.cue" "imported/$text.ust" >/dev/null 2>&1 || fail "$text export"
  expect_diff 0 "imported/$text.cue" "imported/$text.ust"
done

# Generated shows of both families against the text they were imported from.
for cues in 100 1000 10000; do
  for family in quill r8; do
    dir="big-$family-$cues"
    mkdir -p "$dir"
    "$make_show" "$family" "$cues" "$dir/show" || fail "make $family $cues"
    show=$([ "$family" = quill ] && echo c0011 || echo v0011)
    mv "$dir/show.MIX" "$dir/$show.MIX"
    TEMP="$work" "$ustconv" "text-to-$family" -q "$dir/show.ust" "$dir/$show.cue" >/dev/null 2>&1 ||
      fail "$dir import"
    expect_diff 0 "$dir/show.ust" "$dir/$show.cue"
  done
done
# A long show file is read while its export is written, a long text in
# pieces: both give the same model.
for family in quill r8; do
  dir="big-$family-10000"
  show=$([ "$family" = quill ] && echo c0011 || echo v0011)
  "$ustconv" "$family-to-text" "$dir/$show.cue" "$dir/export.ust" >/dev/null 2>&1 || fail "$dir export"
  "$ustconv" show --json "$dir/$show.cue" |
    sed 's/"from_show_file": true/"from_show_file": false/; s/"show_number": 11,/"show_number": null,/' >"$dir/file.json"
  "$ustconv" show --json "$dir/export.ust" >"$dir/text.json"
  cmp -s "$dir/file.json" "$dir/text.json" || fail "$dir: the show file's model is not its export's"
done

# One change of each kind, made once in a text: diff names that cue and item
# and nothing else, in text and in JSON.
python3 - "$ustconv" <<'PY' || failures=$((failures + 1))
import json, subprocess, sys

ustconv = sys.argv[1]
changes = [
    # text, what is changed, the one line that must come out
    ("c0011.ust", "CHAN     01@80 02@80", "CHAN     01@60 02@80",
     "cue 2.0 (list 1): channel 1: 80 -> 60"),
    ("c0011.ust", "UP      5.0 , 0.0", "UP      5.5 , 0.0", "cue 1.0 (list 1): up time: 5.0 -> 5.5"),
    ("c0011.ust", "DOWN    1:30.0 , 1.0", "DOWN    1:31.0 , 1.0", "cue 2.0 (list 1): down time: 90.0 -> 91.0"),
    ("c0011.ust", "TEXT    Ship deck", "TEXT    Ship's deck",
     "cue 2.0 (list 1): label: \"Ship deck\" -> \"Ship's deck\""),
    ("c0011.ust", "$QLIST\t02\nCUE   \t10.0\n", "$QLIST\t02\nCUE   \t10.5\n", None),
    ("c0011.ust", "$$PTIME    3.0  ,  1.0", "$$PTIME    3.5  ,  1.0", "cue 2.5 (list 1): part 1 time: 3.0 -> 3.5"),
    ("c0011.ust", "$$SPOT 03  01@100 18@40", "$$SPOT 03  01@100 18@45",
     "cue 2.0 (list 1): spot 3 attribute 18: 40 -> 45"),
    ("c0011.ust", "6<6@100", "6<6@90", "patch: dimmer 6: channel 6@100 -> channel 6@90"),
    ("c0011.ust", "$$SPOT 01  08@30", "$$SPOT 01  08@35", "gobo library 1.0: spot 1 attribute 8: 30 -> 35"),
    ("v0011.ust", "0002@100 0003@080", "0002@100 0003@070", "cue 1.0 (list 1): channel 3: 80 -> 70"),
    ("v0011.ust", "UP         12.5 , 2.0", "UP         12.0 , 2.0", "cue 2.0 (list 1): up time: 12.5 -> 12.0"),
    ("v0011.ust", "DOWN       8.0 , 0.0", "DOWN       9.0 , 0.0", "cue 2.0 (list 1): down time: 8.0 -> 9.0"),
    ("v0011.ust", "TEXT       Blackout", "TEXT       Blackout now",
     "cue 10.0 (list 2): label: \"Blackout\" -> \"Blackout now\""),
    ("v0011.ust", "$$PTIME    4.0   1.0", "$$PTIME    4.5   1.0", "cue 2.0 (list 1): part 1 time: 4.0 -> 4.5"),
    ("v0011.ust", "$$SPOT  02 01@100  02@040", "$$SPOT  02 01@100  02@045",
     "cue 1.0 (list 1): spot 2 attribute 2: 40 -> 45"),
    ("v0011.ust", "0005<0005@100", "0005<0005@090", "patch: dimmer 5: channel 5@100 -> channel 5@90"),
    ("v0011.ust", "$$SPOT  04 07@040", "$$SPOT  04 07@050", "gobo library 2.0: spot 4 attribute 7: 40 -> 50"),
]
# A cue removed: its whole block.
def without_cue(text, start, end):
    a = text.index(start)
    b = text.index(end, a + len(start))
    return text[:a] + text[b:]

failed = 0
def check(name, original, changed, lines):
    global failed
    open("changed.ust", "wb").write(changed.encode("latin-1"))
    done = subprocess.run([ustconv, "diff", original, "changed.ust"], capture_output=True)
    out = done.stdout.decode("latin-1").splitlines()
    if done.returncode != 1 or out != lines:
        print(f"FAIL: {name}: exit {done.returncode}, lines {out}, not {lines}")
        failed += 1
    done = subprocess.run([ustconv, "diff", "--json", original, "changed.ust"], capture_output=True)
    report = json.loads(done.stdout)
    got = [d["line"] for d in report["differences"]]
    if done.returncode != 1 or got != lines or report["form_limits"] or report["same"]:
        print(f"FAIL: {name} --json: exit {done.returncode}, {report}")
        failed += 1

for text, old, new, line in changes:
    original = open(text, "rb").read().decode("latin-1").replace("\r\n", "\n")
    assert original.count(old) == 1, (text, old)
    if line is None:
        check(f"{text}: cue renumbered", text, original.replace(old, new),
              ["cue 10.0 (list 2): only in A", "cue 10.5 (list 2): only in B"])
        continue
    check(f"{text}: {old!r}", text, original.replace(old, new), [line])
quill = open("c0011.ust", "rb").read().decode("latin-1").replace("\r\n", "\n")
check("c0011.ust: cue 2.0 removed", "c0011.ust", without_cue(quill, "$QLIST\t01\nCUE   \t2.0", "$QLIST\t01\nCUE   \t2.5"),
      ["cue 2.0 (list 1): only in A"])
r8 = open("v0011.ust", "rb").read().decode("latin-1").replace("\r\n", "\n")
check("v0011.ust: cue 2.5 removed", "v0011.ust", without_cue(r8, "$QLIST   1\nCUE        2.5", "$QLIST   2"),
      ["cue 2.5 (list 1): only in A"])
sys.exit(1 if failed else 0)
PY

# show --json of each example lists exactly the cues of its export, with the
# levels and times the export writes; the listing has one line per cue.
for show in c0021.cue v0021.cue c0011.ust v0011.ust; do
  export=$show
  case "$show" in
    c0021.cue) export=c0021.ust ;;
    v0021.cue) export=v0021.ust ;;
  esac
  "$ustconv" show --json "$show" >show.json 2>show.err || fail "show --json $show: exit $?: $(cat show.err)"
  python3 - show.json "$export" <<'PY' || fail "show --json $show against $export"
import json, re, sys

model = json.load(open(sys.argv[1]))
text = open(sys.argv[2], "rb").read().decode("latin-1").replace("\r\n", "\n")

def tenths(token):
    total = 0.0
    for part in token.split(":"):
        total = total * 60 + float(part)
    return round(total * 10)

# The cues as the export writes them: list, number, up, down, channel levels.
expected = []
qlist = 1
cue = None
for raw in text.split("\n"):
    tokens = [t for t in re.split(r"[ \t,/<>=@]+", raw) if t]
    if not tokens:
        continue
    key = tokens[0].upper()
    if key == "$QLIST":
        qlist = int(tokens[1])
    elif key == "CUE":
        cue = {"list": qlist, "number": tokens[1], "up": None, "down": None, "channels": {}}
        expected.append(cue)
    elif key.startswith("$LIB") or key == "ENDDATA":
        cue = None
    elif cue is not None and key in ("UP", "DOWN"):
        cue[key.lower()] = (tenths(tokens[1]), tenths(tokens[2]))
    elif cue is not None and key == "CHAN":
        for i in range(1, len(tokens) - 1, 2):
            cue["channels"][int(tokens[i])] = int(tokens[i + 1])

got = []
for cue_list in model["cue_lists"]:
    for cue in cue_list["cues"]:
        got.append({"list": cue_list["number"], "number": cue["number"],
                    "up": (round(cue["up"]["time"] * 10), round(cue["up"]["delay"] * 10)),
                    "down": (round(cue["down"]["time"] * 10), round(cue["down"]["delay"] * 10)),
                    "channels": {int(c): level for c, level in cue["channels"].items()}})
if got != expected:
    print("model:", got)
    print("export:", expected)
    sys.exit(1)
PY
  "$ustconv" show "$show" >listing 2>show.err || fail "show $show: exit $?"
  cues=$(tr -d '\r' <"$export" | grep -c '^CUE')
  [ "$(wc -l <listing)" -eq $((cues + 2)) ] || fail "show $show: not one line per cue: $(cat listing)"
done

# Every key written is in docs/show-json.md and every key there is written,
# over the examples and a text with byte levels in every place.
printf 'IDENT 3:0\nMANUFACTURER KARDENTIS\nCONSOLE Desk\nPATCH 1 1<1@HFF\nCUE 1\nCHAN 1/H7F\n$$SCROLLER 1@H80\n$$SPOT 1 1@H10\n' >bytes.asc
for show in c0021.cue v0021.cue c0011.ust v0011.ust bytes.asc; do
  "$ustconv" show --json "$show" >"keys-$show.json" || fail "show --json $show"
done
python3 - "$docs/show-json.md" keys-*.json <<'PY' || fail "docs/show-json.md and the keys written differ"
import json, re, sys

documented = set()
for line in open(sys.argv[1]):
    if line.startswith("| `"):
        documented.update(re.findall(r"`([a-z_]+)`", line.split("|")[1] + line.split("|")[2]))
documented -= {"true", "false", "null"}
written = set()
def walk(value, numbered=False):
    if isinstance(value, dict):
        for key, item in value.items():
            if not key.isdigit():
                written.add(key)
            walk(item)
    elif isinstance(value, list):
        for item in value:
            walk(item)
for path in sys.argv[2:]:
    walk(json.load(open(path)))
if written - documented:
    print("written, not documented:", sorted(written - documented))
if documented - written:
    print("documented, not written:", sorted(documented - written))
sys.exit(0 if written == documented else 1)
PY

# What a form cannot hold is listed apart and leaves the exit status 0: the
# links and loops of a Quill text in the Quill show made of it, the byte
# levels of another desk's text in the show made of it.
# (Without its spots: a Quill show made by an import has no device file.)
tr -d '\r' <c0011.ust | grep -v '^\$\$SPOT\|^\$DEVICEDEF\|^\$PATCHSPOT' |
  sed '0,/^LINK    0.0/s//LINK    2.0/; 0,/^\$\$LOOP  0.0 , H0/s//$$LOOP  2.5 , H3/' >linked.ust
TEMP="$work" "$ustconv" text-to-quill -q linked.ust imported/c0041.cue >/dev/null 2>&1 || fail "linked.ust to Quill"
expect_diff 0 linked.ust imported/c0041.cue
printf 'what the form cannot hold:\ncue 1.0 (list 1): link: 2.0 -> -\ncue 1.0 (list 1): loop: 2.5 -> -\n' >expected
cmp -s diff.out expected || fail "links and loops in a Quill show: $(cat diff.out)"
cp "$foreign/mixed-case-crlf.asc" desk.asc
TEMP="$work" "$ustconv" text-to-quill -q desk.asc imported/c0051.cue >/dev/null 2>&1 || fail "desk.asc to Quill"
# (The import's own defaults, spots and spot XY settings, differ as well.)
expect_diff 1 desk.asc imported/c0051.cue
sed -n '/^what the form cannot hold:$/,$p' diff.out >limits
grep -qx 'cue 3 (list 1): channel 5: H7F -> 50' limits || fail "desk.asc in Quill: $(cat diff.out)"
grep -qx 'cue 3 (list 1): link: 1 -> -' limits || fail "desk.asc in Quill, link: $(cat diff.out)"
grep -q 'H7F' <(sed '/^what the form cannot hold:$/,$d' diff.out) && fail "a form limit among the changes: $(cat diff.out)"
# Other desks' texts are read by the block rule.
"$ustconv" show "$foreign/maker-blocks-crlf.asc" >listing || fail "show maker-blocks"
[ "$(grep -c '^1 ' listing)" -eq 3 ] || fail "maker-blocks: $(cat listing)"
"$ustconv" show "$foreign/groups-subs-parts-lf.asc" --cue 2 >cue.out || fail "show groups-subs --cue 2"
grep -qx 'channels: 10@50 11@60 12@70' cue.out || fail "groups-subs cue 2: $(cat cue.out)"

# One cue's state and one cue list.
"$ustconv" show c0011.ust --cue 2.5 >cue.out || fail "show --cue 2.5: exit $?"
grep -qx 'channels: 1@40 2@40 13@100 14@100 15@90 16@70' cue.out || fail "show --cue 2.5: $(cat cue.out)"
grep -qx 'part 1: time 3.0 delay 1.0; channels 13 14 15; spot attributes 2.1 2.4' cue.out ||
  fail "show --cue 2.5 parts: $(cat cue.out)"
"$ustconv" show c0011.ust --list 2 >list.out || fail "show --list 2: exit $?"
[ "$(wc -l <list.out)" -eq 3 ] && grep -q '^2    10.0 ' list.out || fail "show --list 2: $(cat list.out)"
"$ustconv" show c0011.ust --cue 7.0 >/dev/null 2>err.out && fail "show --cue 7.0 of a show without it"
grep -q 'no cue 7.0' err.out || fail "show --cue 7.0: $(cat err.out)"

# Files that cannot be read: show exits 1, diff 2, naming the file.
printf 'Dear all,\nthe show is tonight.\n' >letter.txt
"$ustconv" show missing.ust >/dev/null 2>err.out; [ $? -eq 1 ] || fail "show of a missing file"
grep -q 'missing.ust' err.out || fail "show of a missing file: $(cat err.out)"
expect_diff 2 c0011.ust missing.ust
grep -q 'missing.ust' diff.err || fail "diff of a missing file: $(cat diff.err)"
expect_diff 2 letter.txt c0011.ust
expect_diff 2 c0011.ust /dev/zero
head -c 300 c0021.cue >c0031.cue
expect_diff 2 c0031.cue c0021.cue

if [ "$failures" -ne 0 ]; then
  echo "$failures show/diff check(s) failed"
  exit 1
fi
echo "show and diff checks passed"

#!/usr/bin/env bash
# Runs fuzz targets for a number of executions each, spread over parallel
# workers, and prints one table row per target: executions, the rate of
# each worker, the coverage the whole corpus reaches, and the findings.
#
#   fuzz/run.sh BUILD_DIR EXECUTIONS WORKERS [TARGET...]
#   fuzz/run.sh BUILD_DIR SECONDSs WORKERS [TARGET...]
#
# BUILD_DIR is a build made with -DUSTCONV_BUILD_FUZZERS=ON. Each target
# runs WORKERS processes of EXECUTIONS / WORKERS executions each, rounded
# up (or, with a count ending in "s", for that many seconds each), sharing a
# corpus in BUILD_DIR/fuzz-runs/TARGET/corpus that starts from its seeds;
# the text targets get the keyword dictionary. Logs and findings stay in
# BUILD_DIR/fuzz-runs/TARGET. Without TARGET every target of the build runs.
# Exits 1 when any target found something.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '6,7p' "$0" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
executions=$2
workers=$3
shift 3
if [[ $executions == *s ]]; then
  budget="-max_total_time=${executions%s}"
else
  budget="-runs=$(((executions + workers - 1) / workers))"
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzz; do
    [ -x "$binary" ] && targets+=("$(basename "$binary")")
  done
fi

# Extra options per target while fuzzing: the text targets read keywords;
# the imports' texts are kept at 4 KiB and the exports' inputs at 8 KiB,
# where a text already holds every kind of line and a show every kind of
# record, and each execution stays fast (the larger seeds run whole in the
# coverage pass).
options_for() {
  case "$1" in
    scanner_fuzz) echo "-dict=$source_dir/show_text.dict" ;;
    quill_import_fuzz | r8_import_fuzz | show_text_fuzz | show_model_fuzz | plain_usitt_fuzz) echo "-dict=$source_dir/show_text.dict -max_len=4096" ;;
    quill_export_fuzz | r8_export_fuzz | inspect_fuzz) echo "-max_len=8192" ;;
  esac
}

# The value of a "stat::NAME: VALUE" line of a log, or nothing.
stat_of() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }

echo "| target | executions | workers | exec/s per worker (lowest-highest) | cov | ft | corpus | findings |"
echo "|---|---|---|---|---|---|---|---|"
found=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  run="$build/fuzz-runs/$target"
  mkdir -p "$run/corpus" "$run/findings"
  rm -f "$run"/fuzz-*.log
  seeds=()
  [ -d "$source_dir/seeds/$target" ] && seeds=("$source_dir/seeds/$target")
  # shellcheck disable=SC2046
  (cd "$run" && "$binary" -jobs="$workers" -workers="$workers" "$budget" \
    -print_final_stats=1 -reload=30 -artifact_prefix="$run/findings/" $(options_for "$target") \
    corpus "${seeds[@]}" >/dev/null 2>&1) || true

  total=0 lowest="" highest=0
  for log in "$run"/fuzz-*.log; do
    units=$(stat_of "$log" number_of_executed_units)
    rate=$(stat_of "$log" average_exec_per_sec)
    total=$((total + ${units:-0}))
    rate=${rate:-0}
    if [ -z "$lowest" ] || [ "$rate" -lt "$lowest" ]; then lowest=$rate; fi
    if [ "$rate" -gt "$highest" ]; then highest=$rate; fi
  done
  # The coverage of the corpus and the whole seeds: one pass, nothing mutated.
  inited=$("$binary" -runs=0 -artifact_prefix="$run/findings/" "$run/corpus" "${seeds[@]}" 2>&1 |
    grep -m1 'INITED' || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$inited")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$inited")
  corpus=$(find "$run/corpus" -type f | wc -l)
  findings=$(find "$run/findings" -type f | wc -l)
  if [ "$findings" -ne 0 ]; then
    found=1
    echo "$target found $findings inputs, kept in $run/findings (logs: $run/fuzz-*.log)" >&2
  fi
  echo "| $target | $total | $workers | ${lowest:-0}-$highest | ${cov:-?} | ${ft:-?} | $corpus | $findings |"
done
exit "$found"

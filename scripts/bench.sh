#!/usr/bin/env bash
# Times the four conversions as whole ustconv processes on generated shows of
# 1 000 and 10 000 cues, beside `LC_ALL=C wc -w` and `cat > /dev/null` over the
# same show text, and runs the in-process benchmarks. Not part of the tests.
#   scripts/bench.sh [ROUNDS]     (default 7; the best round of each counts)
# BUILD_DIR (default build-bench) is configured in Release with the benchmarks;
# USTCONV=/path/to/ustconv times that program instead of the one built (the
# shows are still made by the one built), to compare with an older build.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-7}"
build="${BUILD_DIR:-build-bench}"
work="$(mktemp -d "${TMPDIR:-/tmp}/ustconv-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSTCONV_BUILD_BENCHMARKS=ON \
      -DUSTCONV_BUILD_GUI=OFF -DUSTCONV_BUILD_TESTS=OFF > "$work/cmake.log"
cmake --build "$build" -j"${JOBS:-8}" --target ustconv make_big_show showtext_bench > "$work/build.log"
ustconv="${USTCONV:-$PWD/$build/src/cli/ustconv}"

# The shows: each dialect's text, the show its import writes (with the device
# file the export needs beside it), and the text its export writes.
for cues in 1000 10000; do
  for family in quill r8; do
    dir="$work/$family-$cues"
    mkdir -p "$dir"
    "$(ls "$build"/tests/make_big_show "$build"/bench/make_big_show 2>/dev/null | head -1)" "$family" "$cues" "$dir/show"
    if [ "$family" = quill ]; then show="$dir/c0011"; to_show=text-to-quill; to_text=quill-to-text
    else show="$dir/v0011"; to_show=text-to-r8; to_text=r8-to-text; fi
    mv "$dir/show.MIX" "$show.MIX"
    TEMP="$work" "$ustconv" "$to_show" "$dir/show.ust" "$show.cue" > /dev/null 2>&1
    "$ustconv" "$to_text" "$show.cue" "$dir/export.ust" > /dev/null 2>&1 < /dev/null
  done
done

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores, $(uname -sr)"
echo "rounds: $rounds, best of each"
TEMP="$work" python3 - "$work" "$ustconv" "$rounds" <<'EOF'
import os, subprocess, sys, time

work, ustconv, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
devnull = os.open(os.devnull, os.O_RDWR)

c_locale = dict(os.environ, LC_ALL="C")

def run(argv, stdin=None, env=None):
    """Wall time in seconds and peak RSS in KiB of one process."""
    fd_in = os.open(stdin, os.O_RDONLY) if stdin else devnull
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(fd_in, 0); os.dup2(devnull, 1); os.dup2(devnull, 2)
        os.execvpe(argv[0], argv, env if env is not None else os.environ)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if stdin: os.close(fd_in)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return elapsed, usage.ru_maxrss

# Each conversion with the show text it reads or writes: that text is the one
# the references count over.
jobs = []
for cues in (1000, 10000):
    for family, show, to_show, to_text in (("quill", "c0011", "text-to-quill", "quill-to-text"),
                                           ("r8", "v0011", "text-to-r8", "r8-to-text")):
        d = f"{work}/{family}-{cues}"
        jobs.append((f"{to_text}", cues, f"{d}/export.ust",
                     [ustconv, to_text, f"{d}/{show}.cue", f"{work}/out-{family}-{cues}.ust"]))
        jobs.append((f"{to_show}", cues, f"{d}/show.ust",
                     [ustconv, to_show, f"{d}/show.ust", f"{work}/in-{family}-{cues}/{show}.cue"]))
        os.makedirs(f"{work}/in-{family}-{cues}", exist_ok=True)

best = {}
def keep(key, result):
    t, rss = result
    old = best.get(key)
    best[key] = (min(t, old[0]) if old else t, max(rss, old[1]) if old else rss)

for _ in range(rounds):
    for name, cues, text, argv in jobs:
        # Interleaved: the conversion and its references one after the other.
        keep((name, cues), run(argv))
        keep(("wc", text), run(["wc", "-w", text], env=c_locale))
        keep(("cat", text), run(["cat"], stdin=text))

print(f"{'conversion':14} {'cues':>6} {'text MB':>8} {'time ms':>8} {'wc -w ms':>8} {'cat ms':>7} "
      f"{'/ wc -w':>7} {'MB/s':>7} {'cues/s':>9} {'RSS MiB':>8}")
for name, cues, text, argv in jobs:
    t, rss = best[(name, cues)]
    wc, _ = best[("wc", text)]
    cat, _ = best[("cat", text)]
    mb = os.path.getsize(text) / 1e6
    print(f"{name:14} {cues:6} {mb:8.2f} {t*1e3:8.1f} {wc*1e3:8.1f} {cat*1e3:7.1f} "
          f"{t/wc:7.2f} {mb/t:7.1f} {cues/t:9.0f} {rss/1024:8.1f}")
print("growth from 1 000 to 10 000 cues (time, peak RSS):")
for name in dict.fromkeys(j[0] for j in jobs):
    t1, m1 = best[(name, 1000)]
    t10, m10 = best[(name, 10000)]
    print(f"  {name:14} x{t10/t1:5.2f}  x{m10/m1:5.2f}")
EOF

echo
echo "in-process pieces:"
"$build/bench/showtext_bench" --benchmark_min_time=0.2 2>/dev/null | grep -v '^-\|^Run\|^\*\*\*'

#!/usr/bin/env bash
# Benchmarks and fault drills, on demand (not part of scripts/test.sh): builds what it needs in
# build/bench-win64 (and build/bench-native for the fuzz drill), runs everything under Wine in a
# private Xvfb, prints a results table and writes it to build/bench-results.md.
#
#   scripts/bench.sh
#   OXM_BENCH_RUNS=7          start/idle runs per program, the floor and Oxmere alternating
#   OXM_BENCH_SKIP_FUZZ=1     skip the 10,000,000-input fuzz drill (a few minutes)
#   OXM_BENCH_ONLY="start menu hung hotkey hook drills fuzz"   run only these sections
#   OXM_BENCH_DRILLS="hideall f4 registry taskbar hungkill"  and only these drills
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
runs=${OXM_BENCH_RUNS:-7}
only=" ${OXM_BENCH_ONLY:-start menu hung hotkey hook drills fuzz} "
want() { [[ "$only" == *" $1 "* ]]; }
bdir=build/bench-win64
results=${OXM_BENCH_RESULTS:-build/bench-results.md}
raw=$(mktemp -d)

quiet() { "$@" >"$raw/build.log" 2>&1 || { cat "$raw/build.log"; exit 1; }; }
quiet cmake -S . -B "$bdir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DOXMERE_BENCH=ON
quiet cmake --build "$bdir" -j2 --target oxm_bench

if want fuzz && [ "${OXM_BENCH_SKIP_FUZZ:-0}" != 1 ]; then
  quiet cmake -S . -B build/bench-native -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DOXMERE_FUZZ=ON
  quiet cmake --build build/bench-native -j2 --target fuzz_shortcut
fi

export OXM_OWN_DISPLAY=1
# shellcheck source=wine-env.sh
source scripts/wine-env.sh "$bdir"
trap 'oxm_wine_stop; rm -rf "$raw"' EXIT
# Through a file, not a pipe: a program it starts (and leaves running) inherits its output.
bench() {
  (cd "$bdir" && wine ./oxm_bench.exe "$@" </dev/null >"$raw/out.txt" 2>/dev/null) || true
  tr -d '\r' <"$raw/out.txt"
}
rows=$raw/rows.md
: >"$rows"
section() { echo "== $1" >&2; }

# CPU time (ms, all threads) and context switches (all threads) of a Linux process.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print ($12 + $13) * 1000 / hz }' "/proc/$1/stat"; }
ctx_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

if want start; then
  section "start to ready, idle memory, idle CPU and wake-ups (${runs} runs each, alternating)"
  bench stop oxmere >/dev/null
  for i in $(seq 1 "$runs"); do
    # Alternate which goes first, so neither always starts on a warmer system.
    order="floor oxmere"; [ $((i % 2)) = 0 ] && order="oxmere floor"
    for prog in $order; do
      if [ "$prog" = floor ]; then pattern='OxmFloor\.exe'; else pattern='Oxmere\.exe'; fi
      ready=$(bench ready "$prog" | sed -n 's/^ready_ms=//p')
      pid=$(pgrep -n -f "$pattern" || true)
      if [ -z "$ready" ] || [ -z "$pid" ]; then echo "  $prog did not get ready" >&2; bench stop "$prog" >/dev/null; continue; fi
      # Idle means after the start has settled: what a tray program is for the rest of the session.
      sleep 2
      pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
      c0=$(cpu_ms "$pid"); x0=$(ctx_switches "$pid")
      sleep 10
      c1=$(cpu_ms "$pid"); x1=$(ctx_switches "$pid")
      echo "$prog $ready $pss $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') $((x1 - x0))" >>"$raw/start.txt"
      echo "  run $i $prog: ready ${ready} ms, PSS ${pss} KiB, idle CPU $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') ms, ctx switches $((x1 - x0))" >&2
      bench stop "$prog" >/dev/null
    done
  done
  python3 - "$raw/start.txt" "$bdir/Oxmere.exe" "$bdir/OxmFloor.exe" >>"$rows" <<'EOF'
import os, statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def col(prog, i):
    return [float(r[i]) for r in rows if r[0] == prog]
def med(prog, i):
    v = col(prog, i)
    return statistics.median(v) if v else float("nan")
n = len(col("oxmere", 1))
r = med("oxmere", 1) / med("floor", 1)
print(f"| Start to ready (median of {n}): Oxmere / floor | {med('oxmere',1):.0f} / {med('floor',1):.0f} ms = {r:.2f} x | <= 1.2 x | {'met' if r <= 1.2 else 'missed'} |")
m = med("oxmere", 2) / med("floor", 2)
print(f"| Idle memory, PSS (median): Oxmere / floor | {med('oxmere',2)/1024:.2f} / {med('floor',2)/1024:.2f} MiB = {m:.3f} x | <= 1.05 x | {'met' if m <= 1.05 else 'missed'} |")
print(f"| Idle CPU time over 10 s (median): Oxmere / floor | {med('oxmere',3):.0f} / {med('floor',3):.0f} ms | | |")
w, wf = med("oxmere", 4), med("floor", 4)
print(f"| Idle context switches over 10 s, all threads (median): Oxmere / floor | {w:.0f} / {wf:.0f} | 0 | {'met' if w == 0 else 'missed'} |")
size = os.path.getsize(sys.argv[2])
print(f"| Oxmere.exe size, stripped (floor: {os.path.getsize(sys.argv[3]) / 1024:.1f} KiB) | {size / 1024:.1f} KiB | <= 256 KiB | {'met' if size <= 256 * 1024 else 'missed'} |")
EOF
fi

if want menu; then section "tray menu rebuild"; bench menu 15 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hung; then section "hung programs"; bench hung | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hotkey; then section "hotkey to hidden"; bench hotkey 100 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hook; then section "minimise-button hook"; bench hook 200 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want drills; then
  for d in ${OXM_BENCH_DRILLS:-hideall f4 registry taskbar hungkill}; do
    section "drill $d"
    bench "drill-$d" | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true
  done
fi
if want fuzz; then
  if [ "${OXM_BENCH_SKIP_FUZZ:-0}" = 1 ]; then
    echo "| Drill: shortcut parser fuzzed | skipped (OXM_BENCH_SKIP_FUZZ=1) | 10,000,000 inputs, 0 crashes | |" >>"$rows"
  else
    section "fuzz drill: 10,000,000 inputs"
    corpus=build/bench-native/fuzz-corpus
    mkdir -p "$corpus"
    start=$(date +%s)
    if build/bench-native/fuzz_shortcut -runs=10000000 -max_len=64 "$corpus" >"$raw/fuzz.log" 2>&1; then crashes=0; else crashes=1; fi
    done_runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$raw/fuzz.log" | tail -1)
    echo "| Drill: shortcut parser fuzzed: inputs / crashes | ${done_runs:-?} / ${crashes} ($(( $(date +%s) - start )) s) | >= 10,000,000 / 0 | $([ "$crashes" = 0 ] && [ "${done_runs:-0}" -ge 10000000 ] && echo met || echo missed) |" >>"$rows"
    [ "$crashes" = 0 ] || tail -30 "$raw/fuzz.log" >&2
  fi
fi

{
  echo "# Oxmere benchmarks and fault drills"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(wine --version 2>/dev/null), load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| Measure | Figure | Target | Verdict |"
  echo "|---|---|---|---|"
  cat "$rows"
  if [ -s "$raw/log.txt" ]; then
    echo
    echo "Notes from the run:"
    echo
    grep '^#' "$raw/log.txt" | sed 's/^# /- /'
  fi
} >"$results"
cat "$results"

#!/usr/bin/env bash
# Benchmarks and fault drills, on demand (not part of scripts/test.sh): builds what it needs in
# build/bench-win64 (and build/bench-native for the fuzz drill), runs everything under Wine in a
# private Xvfb, prints a results table and writes it to build/bench-results.md.
#
#   scripts/bench.sh
#   OXM_BENCH_QUICK=1         start to ready and idle memory only: 5 runs each, idle CPU counted
#                             over 3 s, also with hide rules stored; about 3 minutes after the
#                             build (the loop for footprint work). Same as
#                             OXM_BENCH_ONLY="start rules" OXM_BENCH_RUNS=5 OXM_BENCH_IDLE_S=3
#   OXM_BENCH_RUNS=7          runs per program (start, breakdown), the programs alternating
#   OXM_BENCH_IDLE_S=10       seconds over which idle CPU time and wake-ups are counted
#   OXM_BENCH_COMPARE="path ..."  other builds of Oxmere.exe, measured in the same rounds
#   OXM_BENCH_SKIP_FUZZ=1     skip the 10,000,000-input fuzz drill (a few minutes)
#   OXM_BENCH_ONLY="start rules settings breakdown menu finder hung hotkey hook command drills fuzz"   run only these sections
#   OXM_BENCH_DRILLS="hideall f4 registry taskbar hungkill"  and only these drills
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
if [ "${OXM_BENCH_QUICK:-0}" = 1 ]; then
  : "${OXM_BENCH_RUNS:=5}" "${OXM_BENCH_IDLE_S:=3}" "${OXM_BENCH_ONLY:=start rules}"
fi
runs=${OXM_BENCH_RUNS:-7}
idle_s=${OXM_BENCH_IDLE_S:-10}
only=" ${OXM_BENCH_ONLY:-start rules settings breakdown menu finder hung hotkey hook command drills fuzz} "
want() { [[ "$only" == *" $1 "* ]]; }
bdir=build/bench-win64
results=${OXM_BENCH_RESULTS:-build/bench-results.md}
raw=$(mktemp -d)

quiet() { "$@" >"$raw/build.log" 2>&1 || { cat "$raw/build.log"; exit 1; }; }
quiet scripts/configure.sh win64 "$bdir" -DCMAKE_BUILD_TYPE=MinSizeRel -DOXMERE_BENCH=ON
quiet cmake --build "$bdir" -j2 --target oxm_bench

if want fuzz && [ "${OXM_BENCH_SKIP_FUZZ:-0}" != 1 ]; then
  quiet scripts/configure.sh native build/bench-native -DCMAKE_BUILD_TYPE=Debug -DOXMERE_FUZZ=ON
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

# Starts a program ("floor", "floor-<variant>", "oxmere", "oxmere-<name>"), waits until ready
# and settled, and prints "pid ready_ms pss_kib uss_kib" (nothing when it did not get ready).
# With "shown", Oxmere starts with its settings window, which is closed once it is on screen.
# Leaves it running. PSS counts a share of every page the process shares with others, so it
# moves with how many other Wine processes run on the machine (other builds' tests, here); USS,
# its private pages alone, does not, which makes it the steadier measure of a difference.
start_settled() {
  local prog=$1 exe pid ready
  case $prog in
    oxmere) exe=Oxmere.exe ;;
    oxmere-*) exe="Oxmere${prog#oxmere-}.exe" ;;
    floor) exe=OxmFloor.exe ;;
    floor-*) exe="OxmFloor${prog#floor-}.exe" ;;
  esac
  ready=$(bench ready "$prog" ${2:-} | sed -n 's/^ready_ms=//p')
  pid=$(pgrep -n -f "[/\\\\]${exe%.exe}\\.exe" || true)
  if [ -z "$ready" ] || [ -z "$pid" ]; then echo "  $prog did not get ready" >&2; return 0; fi
  # Idle means after the start has settled: what a tray program is for the rest of the session.
  sleep 2
  echo "$pid $ready $(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 } END { print p, u }' "/proc/$pid/smaps_rollup" 2>/dev/null)"
}
# The builds named in OXM_BENCH_COMPARE, copied next to the others as OxmereCompare<n>.exe;
# prints their program names (oxmere-Compare<n>).
compared() {
  local n=0 path
  for path in ${OXM_BENCH_COMPARE:-}; do
    n=$((n + 1))
    cp "$path" "$bdir/OxmereCompare$n.exe"
    printf 'oxmere-Compare%s ' "$n"
  done
}
# The words of $2 rotated by $1, so that no program always starts first, on a warmer system.
rotate() { echo $2 | tr ' ' '\n' | awk -v i="$1" '{ a[NR] = $0 } END { for (k = 0; k < NR; k++) print a[(k + i) % NR + 1] }'; }

if want start; then
  progs="floor oxmere $(compared)"
  section "start to ready, idle memory, idle CPU and wake-ups (${runs} runs each, alternating)"
  bench stop oxmere >/dev/null
  for i in $(seq 1 "$runs"); do
    for prog in $(rotate "$i" "$progs"); do
      line=$(start_settled "$prog")
      if [ -z "$line" ]; then bench stop "$prog" >/dev/null; continue; fi
      read -r pid ready pss uss <<<"$line"
      c0=$(cpu_ms "$pid"); x0=$(ctx_switches "$pid")
      sleep "$idle_s"
      c1=$(cpu_ms "$pid"); x1=$(ctx_switches "$pid")
      cpu=$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')
      echo "$prog $ready $pss $cpu $((x1 - x0)) $uss" >>"$raw/start.txt"
      echo "  run $i $prog: ready ${ready} ms, PSS ${pss} KiB, USS ${uss} KiB, idle CPU ${cpu} ms, ctx switches $((x1 - x0))" >&2
      bench stop "$prog" >/dev/null
    done
  done
  cp "$raw/start.txt" build/bench-start-raw.txt
  python3 - "$raw/start.txt" "$bdir/Oxmere.exe" "$bdir/OxmFloor.exe" "$idle_s" >>"$rows" <<'EOF'
import os, statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def col(prog, i):
    return [float(r[i]) for r in rows if r[0] == prog]
def med(prog, i):
    v = col(prog, i)
    return statistics.median(v) if v else float("nan")
def span(prog, i, scale=1.0, f="{:.0f}"):
    v = col(prog, i)
    return f.format(min(v) / scale) + " to " + f.format(max(v) / scale) if v else "-"
# Each round's own ratio (the floor and the program started back to back): their range.
def pairs(prog, i):
    r = sorted(a / b for a, b in zip(col(prog, i), col("floor", i)))
    return f"{r[0]:.2f} to {r[-1]:.2f}" if r else "-"
compare = os.environ.get("OXM_BENCH_COMPARE", "").split()
for prog in ["oxmere"] + [f"oxmere-Compare{k + 1}" for k in range(len(compare))]:
    label = "Oxmere" if prog == "oxmere" else os.path.basename(compare[int(prog[14:]) - 1])
    n = len(col(prog, 1))
    if not n:
        continue
    r = med(prog, 1) / med("floor", 1)
    print(f"| Start to ready, icon and hotkeys live (median of {n}; range): {label} / floor | "
          f"{med(prog,1):.0f} ({span(prog,1)}) / {med('floor',1):.0f} ({span('floor',1)}) ms = {r:.2f} x "
          f"(rounds {pairs(prog,1)}) | <= 1.1 x | {'met' if r <= 1.1 else 'missed'} |")
    m = med(prog, 2) / med("floor", 2)
    print(f"| Idle memory, PSS (median; range): {label} / floor | "
          f"{med(prog,2)/1024:.2f} ({span(prog,2,1024,'{:.2f}')}) / {med('floor',2)/1024:.2f} "
          f"({span('floor',2,1024,'{:.2f}')}) MiB = {m:.3f} x (rounds {pairs(prog,2)}) | <= 1.05 x | "
          f"{'met' if m <= 1.05 else 'missed'} |")
    print(f"| Idle private memory, USS (median): {label} / floor | "
          f"{med(prog,5)/1024:.2f} / {med('floor',5)/1024:.2f} MiB: {med(prog,5)-med('floor',5):+.0f} KiB | | |")
idle = sys.argv[4]
print(f"| Idle CPU time over {idle} s (median): Oxmere / floor | {med('oxmere',3):.0f} / {med('floor',3):.0f} ms | | |")
w, wf = med("oxmere", 4), med("floor", 4)
print(f"| Idle context switches over {idle} s, all threads (median): Oxmere / floor | {w:.0f} / {wf:.0f} | 0 | {'met' if w == 0 else 'missed'} |")
size = os.path.getsize(sys.argv[2])
print(f"| Oxmere.exe size, stripped (floor: {os.path.getsize(sys.argv[3]) / 1024:.1f} KiB) | {size / 1024:.1f} KiB | <= 256 KiB | {'met' if size <= 256 * 1024 else 'missed'} |")
EOF
fi

if want rules; then
  # With rules stored the window events are watched and the mouse hook is set: still nothing may
  # run while nothing happens.
  section "idle CPU and wake-ups with rules stored (${runs} runs)"
  rkey='HKCU\Software\Qualdrex\oxmere\Rules'
  wine reg add "$rkey\1" /v Program /d notepad.exe /f >/dev/null 2>&1
  wine reg add "$rkey\1" /v Action /t REG_DWORD /d 1 /f >/dev/null 2>&1
  wine reg add "$rkey\2" /v Title /d Secret /f >/dev/null 2>&1
  # Rules that act on a minimise and on a close button, one with a key of its own: the mouse hook
  # (and the minimise event where the system gives it) is set, and still nothing may run.
  wine reg add "$rkey\3" /v Program /d winemine.exe /f >/dev/null 2>&1
  wine reg add "$rkey\3" /v When /t REG_DWORD /d 1 /f >/dev/null 2>&1
  wine reg add "$rkey\4" /v Program /d 'C:\windows\system32\notepad.exe' /f >/dev/null 2>&1
  wine reg add "$rkey\4" /v When /t REG_DWORD /d 2 /f >/dev/null 2>&1
  wine reg add "$rkey\4" /v HotKey /d 'Ctrl+Alt+N' /f >/dev/null 2>&1
  : >"$raw/rules.txt"
  for i in $(seq 1 "$runs"); do
    line=$(start_settled oxmere)
    if [ -z "$line" ]; then bench stop oxmere >/dev/null; continue; fi
    read -r pid ready pss uss <<<"$line"
    c0=$(cpu_ms "$pid"); x0=$(ctx_switches "$pid")
    sleep "$idle_s"
    c1=$(cpu_ms "$pid"); x1=$(ctx_switches "$pid")
    cpu=$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')
    echo "$cpu $((x1 - x0))" >>"$raw/rules.txt"
    echo "  run $i: idle CPU ${cpu} ms, ctx switches $((x1 - x0))" >&2
    bench stop oxmere >/dev/null
  done
  wine reg delete "$rkey" /f >/dev/null 2>&1 || true
  python3 - "$raw/rules.txt" "$idle_s" >>"$rows" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
if rows:
    cpu = statistics.median(float(r[0]) for r in rows)
    ctx = statistics.median(float(r[1]) for r in rows)
    print(f"| Idle CPU time / context switches over {sys.argv[2]} s with four rules stored (as windows appear, on a minimise, on a close button, one with its own key) (median of {len(rows)}) | "
          f"{cpu:.0f} ms / {ctx:.0f} | 0 | {'met' if cpu == 0 and ctx == 0 else 'missed'} |")
EOF
fi

if want settings; then
  # What the settings window leaves behind once closed, against a start that never showed it;
  # the two alternate, each round's own ratio counts.
  section "idle memory after the settings window was shown and closed (${runs} rounds)"
  : >"$raw/settings.txt"
  for i in $(seq 1 "$runs"); do
    for how in $(rotate "$i" "startMin shown"); do
      line=$(start_settled oxmere "$([ "$how" = shown ] && echo shown)")
      [ -n "$line" ] && echo "$how $i $line" >>"$raw/settings.txt"
      bench stop oxmere >/dev/null
    done
    echo "  round $i: $(awk -v i="$i" '$2 == i { printf "%s USS %s KiB  ", $1, $6 }' "$raw/settings.txt")" >&2
  done
  python3 - "$raw/settings.txt" >>"$rows" <<'EOF'
import statistics, sys
# how round pid ready_ms pss_kib uss_kib
rows = [r for r in (l.split() for l in open(sys.argv[1])) if len(r) == 6]
val = {(r[0], r[1]): (float(r[4]), float(r[5])) for r in rows}
rounds = [k for (h, k) in val if h == "shown" and ("startMin", k) in val]
if rounds:
    uss = sorted(val[("shown", k)][1] / val[("startMin", k)][1] for k in rounds)
    pss = statistics.median(val[("shown", k)][0] / val[("startMin", k)][0] for k in rounds)
    us, um = (statistics.median(val[(h, k)][1] for k in rounds) for h in ("shown", "startMin"))
    r = statistics.median(uss)
    print(f"| Idle USS after the settings window was shown and closed / started with /startMin "
          f"(median of {len(rounds)} rounds) | {us:.0f} / {um:.0f} KiB = {r:.2f} x (rounds {uss[0]:.2f} to "
          f"{uss[-1]:.2f}; PSS {pss:.2f} x) | <= 1.1 x | {'met' if r <= 1.1 else 'missed'} |")
EOF
fi

if want breakdown; then
  # The floor plus one thing at a time (bench/Floor.cpp): what each costs in idle memory. Each
  # round starts the floor and every variant once, in a rotated order.
  variants="ComCtl5 ComCtl6 ComCtlInit6 ImageList6 Window MenuBar TrayMenu Font Cxx Hook Hotkeys"
  section "idle memory breakdown (${runs} rounds)"
  progs="floor oxmere $(for v in $variants; do printf 'floor-%s ' "$v"; done) $(compared)"
  for i in $(seq 1 "$runs"); do
    for prog in $(rotate "$i" "$progs"); do
      line=$(start_settled "$prog")
      [ -n "$line" ] && echo "$prog $i $line" >>"$raw/breakdown.txt"
      bench stop "$prog" >/dev/null
    done
    echo "  round $i of $runs done" >&2
  done
  cp "$raw/breakdown.txt" build/bench-breakdown-raw.txt
  python3 - "$raw/breakdown.txt" >>"$rows" <<'EOF'
import statistics, sys
# program round pid ready_ms pss_kib uss_kib (a program that ended early has no figures)
rows = [r for r in (l.split() for l in open(sys.argv[1])) if len(r) == 6]
val = {(r[0], r[1]): (float(r[4]), float(r[5])) for r in rows}
def diffs(prog, k):
    return sorted(v[k] - val[("floor", rnd)][k] for (p, rnd), v in val.items() if p == prog and ("floor", rnd) in val)
fl = [v for (p, _), v in val.items() if p == "floor"]
print(f"| Breakdown: the floor, idle PSS / USS (median of {len(fl)}) | "
      f"{statistics.median(v[0] for v in fl):.0f} / {statistics.median(v[1] for v in fl):.0f} KiB | | |")
for prog in dict.fromkeys(r[0] for r in rows):
    if prog == "floor":
        continue
    p, u = diffs(prog, 0), diffs(prog, 1)
    print(f"| Breakdown: {prog} minus the floor of the same round, PSS; USS (median of {len(p)}, range) | "
          f"{statistics.median(p):+.0f} ({p[0]:+.0f} to {p[-1]:+.0f}); {statistics.median(u):+.0f} ({u[0]:+.0f} to {u[-1]:+.0f}) KiB | | |")
EOF
fi

if want menu; then
  section "tray menu rebuild"; bench menu 15 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true
  section "tray menu against a plain menu (OxmFloorMenu.exe), 100 and 1,000 windows"
  { bench menu-floor 9; bench menu-split; } | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true
fi
if want finder; then section "window finder"; bench finder 15 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hung; then section "hung programs"; bench hung | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hotkey; then section "hotkey to hidden"; bench hotkey 100 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want hook; then section "minimise-button hook"; bench hook 200 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
if want command; then section "command round trip"; bench command 15 | tee -a "$raw/log.txt" | grep '^|' >>"$rows" || true; fi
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

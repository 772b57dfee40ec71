#!/bin/sh
# Runs the interpreter workloads (bench/bench_interpreter.cpp) and the same computations in
# Lua 5.4 and in LuaJIT's interpreter alone (luajit -joff), RUNS times each, and prints the
# medians side by side with the player's ratio to each Lua. Only the script run is timed on
# every side (no start-up, no game loading).
#
#   bench/run_interpreter_bench.sh [-r RUNS] [BENCH [BENCH2]]
#
# BENCH is a bench_interpreter program or a build folder holding bench/bench_interpreter
# (default: build). With BENCH2 (say, the program built before a change, copied aside) both
# players run, alternating with each other and with the two Luas round by round, so that a busy
# machine slows all sides alike; the table then shows both and their ratio (BENCH2 / BENCH).
# A workload one of the programs lacks shows "-".
#
# Build the programs first (cmake --build build --target bench_interpreter). Lua 5.4 and LuaJIT
# are only needed for the comparison (Debian: lua5.4, luajit); without them their columns
# show "-".
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
if [ "${1:-}" = -r ]; then
  runs=$2
  shift 2
fi

program() {
  if [ -d "$1" ]; then echo "$1/bench/bench_interpreter"; else echo "$1"; fi
}
bench1=$(program "${1:-$root/build}")
bench2=
[ $# -ge 2 ] && bench2=$(program "$2")
for b in "$bench1" $bench2; do
  [ -x "$b" ] || { echo "no benchmark program at $b" >&2; exit 2; }
done
lua=$(command -v lua5.4 || true)
luajit=$(command -v luajit || true)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

times=$(mktemp)
trap 'rm -f "$times"' EXIT

# The workloads: those of the first program (one per line, "NAME SECONDS RESULT").
workloads=$("$bench1" --list 2>/dev/null || true)
[ -n "$workloads" ] ||
  workloads="for_loop concat method_calls array math_funcs if_select read_lines"

# One round: every side runs every workload once; lines "SIDE WORKLOAD SECONDS RESULT".
round() {
  for w in $workloads; do
    for side in p1 p2 lua luajit; do
      case $side in
      p1) out=$("$bench1" --runs 1 "$w") ;;
      p2) [ -n "$bench2" ] || continue; out=$("$bench2" --runs 1 "$w") ;;
      lua) [ -n "$lua" ] && [ -f "$root/bench/lua/$w.lua" ] || continue
           out=$("$lua" "$root/bench/lua/$w.lua") ;;
      luajit) [ -n "$luajit" ] && [ -f "$root/bench/lua/$w.lua" ] || continue
              out=$("$luajit" -joff "$root/bench/lua/$w.lua") ;;
      esac
      [ -n "$out" ] && echo "$side $out" >>"$times"
    done
  done
}
i=0
while [ "$i" -lt "$runs" ]; do
  round
  i=$((i + 1))
done

awk -v two="$bench2" -v runs="$runs" -v order="$workloads" '
  { t[$1, $2] = t[$1, $2] " " $3; n[$1, $2]++
    r = $4; for (k = 5; k <= NF; k++) r = r " " $k; res[$1, $2] = r }
  function median(side, w,   a, m, i, j, x) {
    if (!n[side, w]) return -1
    m = split(substr(t[side, w], 2), a, " ")
    for (i = 2; i <= m; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  function show(x) { return x < 0 ? "-" : sprintf("%.4f", x) }
  function ratio(a, b) { return a < 0 || b <= 0 ? "-" : sprintf("%.2f", a / b) }
  END {
    printf "medians of %d runs, seconds; ratios are the player'\''s time over the other'\''s\n", runs
    if (two == "")
      printf "%-13s %9s %9s %9s %8s %8s\n", "workload", "player", "Lua 5.4", "LuaJIT", "/Lua", "/LuaJIT"
    else
      printf "%-13s %9s %9s %7s %9s %9s %8s %8s %8s %8s\n", "workload", "player", "player2", "2/1",
             "Lua 5.4", "LuaJIT", "1/Lua", "1/LuaJIT", "2/Lua", "2/LuaJIT"
    nw = split(order, ws, " ")
    for (k = 1; k <= nw; k++) {
      w = ws[k]
      p1 = median("p1", w); p2 = median("p2", w); l = median("lua", w); j = median("luajit", w)
      if (j > 0 && p1 > 0) { g1 += log(p1 / j); c1++ }
      if (j > 0 && p2 > 0) { g2 += log(p2 / j); c2++ }
      if (two == "")
        printf "%-13s %9s %9s %9s %8s %8s", w, show(p1), show(l), show(j), ratio(p1, l), ratio(p1, j)
      else
        printf "%-13s %9s %9s %7s %9s %9s %8s %8s %8s %8s", w, show(p1), show(p2), ratio(p2, p1),
               show(l), show(j), ratio(p1, l), ratio(p1, j), ratio(p2, l), ratio(p2, j)
      # The results must agree, or the sides did not compute the same thing.
      note = res["p1", w]
      if (n["lua", w] && res["lua", w] != note) note = note " (Lua 5.4: " res["lua", w] ")"
      if (n["luajit", w] && res["luajit", w] != res["p1", w]) note = note " (LuaJIT: " res["luajit", w] ")"
      if (n["p2", w] && res["p2", w] != res["p1", w]) note = note " (player2: " res["p2", w] ")"
      printf "   %s\n", note
    }
    if (c1) printf "geometric mean of the ratios to LuaJIT -joff: player %.2f (%d workloads)", exp(g1 / c1), c1
    if (c2) printf ", player2 %.2f (%d workloads)", exp(g2 / c2), c2
    if (c1) printf "\n"
  }' "$times"

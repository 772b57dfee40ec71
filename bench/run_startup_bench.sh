#!/bin/sh
# Start-up: whole-process time from start to the first card painted, for the sample game and a
# large writer-built game (bench_load's: 13 MB, 500 cards), next to the toolkit's floor
# (startup_floor: a Qt Widgets program that opens a window of the same size, paints a picture of
# the same size, saves it and quits), with peak memory.
#
#   bench/run_startup_bench.sh [-r RUNS] [BUILD_DIR [PLAYER2]]     (defaults: 20, build)
#
# "First card painted" is observed as the player's own automation observes it: a headless run
# whose replay is one `screenshot` line. The replay's first line runs once the first card has
# opened; `screenshot` paints the card area into a picture and saves it as PNG, and the run then
# ends (docs/automation.md). The floor does the same work of its own: paint, save, quit, with the
# player's screenshot as its picture. PLAYER2 (a player built before a change, copied aside) is
# timed beside the first, in the same hyperfine run; "libraries" is the player started only to
# print its version (its shared libraries loaded, nothing else). Besides the median and mean:
# the fastest run (what a machine with a core to spare gives) and the processor time (user and
# system, mean), which other programs on the machine disturb least. Needs hyperfine and GNU time.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=20
if [ "${1:-}" = -r ]; then
  runs=$2
  shift 2
fi
build=${1:-$root/build}
player=$build/bin/quillmark-player
player2=${2:-}
floor=$build/bench/startup_floor
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/bench_load" --write "$work/large"
set -- sample "$build/Resources" large "$work/large"
echo "game       program        median (ms)  mean (ms)  fastest (ms)  cpu (ms)  peak (MiB)  / floor"
while [ $# -gt 0 ]; do
  name=$1 game=$2
  shift 2
  printf 'screenshot %s\n' "$work/$name.png" >"$work/$name.replay"
  "$player" "$game" --headless --replay "$work/$name.replay" 2>/dev/null
  cmds="$floor $work/$name.png $work/floor.png|$player $game --headless --replay $work/$name.replay"
  [ -n "$player2" ] && cmds="$cmds|$player2 $game --headless --replay $work/$name.replay"
  # What loading the player's shared libraries alone costs (the program starts, prints its
  # version and ends): the part of the start-up that the code cannot shorten.
  [ "$name" = sample ] && cmds="$cmds|$player --version"
  set -f
  old_ifs=$IFS
  IFS='|'
  # shellcheck disable=SC2086
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/$name.csv" $cmds >/dev/null
  IFS=$old_ifs
  set +f
  i=0
  floor_ms=
  tail -n +2 "$work/$name.csv" | while IFS=, read -r command mean _stddev median user system fastest _rest; do
    label=floor
    [ $i -eq 1 ] && label=player
    [ $i -eq 2 ] && label=player2
    case $command in *--version) label=libraries ;; esac
    # Peak resident memory of one run (GNU time, kilobytes).
    # shellcheck disable=SC2086
    peak=$(/usr/bin/time -f %M $command 2>&1 >/dev/null | tail -n 1)
    ms=$(awk "BEGIN{printf \"%.1f\", $median * 1000}")
    [ $i -eq 0 ] && floor_ms=$ms
    printf '%-10s %-14s %11s %10s %13s %9s %11s %8s\n' "$name" "$label" "$ms" \
      "$(awk "BEGIN{printf \"%.1f\", $mean * 1000}")" "$(awk "BEGIN{printf \"%.1f\", $fastest * 1000}")" \
      "$(awk "BEGIN{printf \"%.1f\", ($user + $system) * 1000}")" \
      "$(awk "BEGIN{printf \"%.1f\", $peak / 1024}")" "$(awk "BEGIN{printf \"%.2f\", $ms / $floor_ms}")"
    i=$((i + 1))
  done
done

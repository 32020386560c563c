#!/usr/bin/env bash
# The difficulty table of the shipped sets: for each level, cavewright-solve
# with a fixed search budget (a beam of DIFFICULTY_BEAM games, at most
# DIFFICULTY_NODES games searched) tries each seed 1 to 8 alone. Per level
# the table gives how many of the 8 seeds the budget solves, the median
# games searched (a repeatable stand-in for search time), and for the solved
# seeds the median solution length in seconds at 25 frames per second,
# commands, digs and trapped guards, and the closest a free guard came (in
# cells). The difficulty, 0 to 100, is the mean over the seeds of
# log(games searched) / log(budget), an unsolved seed counting the whole
# budget. Writes docs/levels.md and one plot per set, docs/levels/SET.png
# (difficulty against level number, made with gnuplot).
#
# Usage: scripts/level-difficulty.sh BUILD_DIR [SET...]
#   BUILD_DIR  a build with cavewright-levels and cavewright-solve
#   SET        the sets to measure (names of levels/*.txt); default all
#   JOBS=2  DIFFICULTY_BEAM=400  DIFFICULTY_NODES=40000
# About 100 levels take 15 to 20 minutes on two cores. Run it under nice;
# the tests do not run it.
set -euo pipefail
build="$(cd "$1" && pwd)"
shift
src="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
beam="${DIFFICULTY_BEAM:-400}"
budget="${DIFFICULTY_NODES:-40000}"
command -v gnuplot >/dev/null || { echo "level-difficulty: needs gnuplot (apt-get install gnuplot-nox)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sets=("$@")
if [ ${#sets[@]} = 0 ]; then
  for text in "$src"/levels/*.txt; do
    [ "$(basename "$text")" = CMakeLists.txt ] || sets+=("$(basename "$text" .txt)")
  done
fi

# One run of the set in $set: level, seed -> "LEVEL SEED solved=.. nodes=.. ...".
one() {
  local level="$1" seed="$2" line
  line="$("$build/bin/cavewright-solve" --set "$work/$set.lms" --level "$level" --seeds "$seed" --beam "$beam" \
    --max-nodes "$budget" --seconds 100000 --stats 2>/dev/null | grep '^stats ' || true)"
  echo "$level $seed ${line#stats }"
}
export -f one
export build work beam budget

mkdir -p "$src/docs/levels"
{
  echo "# Level difficulty"
  echo
  echo "Measured by \`scripts/level-difficulty.sh\` with a beam of $beam games and a budget of $budget games"
  echo "searched, each seed 1 to 8 alone. *Solved* is how many seeds the budget solves; *games* the median"
  echo "games searched; *time*, *commands*, *digs* and *traps* the medians of the solved seeds' solutions"
  echo "(time in seconds at 25 frames per second); *closest* the nearest a free guard came to the hero, in"
  echo "cells. *Difficulty* (0 to 100) is the mean over the seeds of log(games) / log(budget), an unsolved"
  echo "seed counting the whole budget."
} >"$work/levels.md"

for set in "${sets[@]}"; do
  [ -f "$src/levels/$set.txt" ] || { echo "level-difficulty: no set $set" >&2; exit 2; }
  "$build/bin/cavewright-levels" build "$src/levels/$set.txt" -o "$work/$set.lms"
  count=$(($(stat -c %s "$work/$set.lms") / 468))
  echo "$set: $count levels x 8 seeds" >&2
  export set
  for level in $(seq 1 "$count"); do for seed in 1 2 3 4 5 6 7 8; do echo "$level $seed"; done; done |
    xargs -P "$jobs" -L 1 bash -c 'one "$@"' _ >"$work/runs.txt"
  # Per level: solved count, median games, medians of the solved seeds, difficulty.
  sort -n -k1,1 -k2,2 "$work/runs.txt" | awk -v budget="$budget" -v names="$work/$set.names" '
    function median(list, n,   a, k, i, j, t) {
      if (n == 0) return "-"
      k = split(list, a, " ")
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    function flush() {
      if (level == "") return
      printf "%d %d %s %s %s %s %s %s %s %.0f\n", level, solved, median(games, runs), median(time, solved),
        median(cmds, solved), median(digs, solved), median(traps, solved), (closest == 99 ? "-" : closest),
        runs, 100 * diff / runs
    }
    {
      if ($1 != level) { flush(); level = $1; solved = 0; runs = 0; diff = 0; games = time = cmds = digs = traps = ""; closest = 99 }
      delete f
      for (i = 3; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      runs++
      n = ("nodes" in f) ? f["nodes"] : budget
      if (f["solved"] == 1) {
        solved++
        time = time " " sprintf("%.1f", f["frames"] / 25); cmds = cmds " " f["commands"]
        digs = digs " " f["digs"]; traps = traps " " f["traps"]
        if (f["closest"] + 0 < closest) closest = f["closest"] + 0
      } else n = budget
      if (n < 2) n = 2
      diff += log(n) / log(budget)
      games = games " " n
    }
    END { flush() }' >"$work/table.txt"
  {
    echo
    echo "## $set"
    echo
    echo "![Difficulty against level number in $set](levels/${set// /%20}.png)"
    echo
    echo "| level | name | solved | games | time | commands | digs | traps | closest | difficulty |"
    echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  } >>"$work/levels.md"
  while read -r level solved games time cmds digs traps closest runs difficulty; do
    name=""
    [ ! -f "$work/$set.names" ] || name="$(sed -n "${level}p" "$work/$set.names" | cut -f1 | sed 's/|/\\|/g')"
    echo "| $level | $name | $solved/$runs | $games | $time | $cmds | $digs | $traps | $closest | $difficulty |"
  done <"$work/table.txt" >>"$work/levels.md"
  gnuplot <<PLOT
set terminal pngcairo size 480,240 font "Liberation Sans,9"
set output "$work/plot.png"
set title "$set"
set xlabel "level"
set ylabel "difficulty"
set yrange [0:100]
set xrange [0.5:$count + 0.5]
set grid ytics
set key off
plot "$work/table.txt" using 1:10 with linespoints pt 7 ps 0.6 lw 1.5 lc rgb "#b5651d"
PLOT
  mv "$work/plot.png" "$src/docs/levels/$set.png"
done
mv "$work/levels.md" "$src/docs/levels.md"
echo "wrote docs/levels.md and docs/levels/*.png" >&2

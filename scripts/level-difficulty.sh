#!/usr/bin/env bash
# The difficulty table of the shipped sets, from two sources per level:
#
# - The shipped proofs (levels/solutions/SET/NNN.txt, or NNN-sK.txt per
#   seed), replayed with cavewright-sim --trace under seeds 1 to 4. Each
#   replay gives the solution's length (seconds at 25 frames per second up to
#   the frame the level ends), its commands, the digs the hero starts, the
#   guards trapped, the closest a free guard comes to the hero (in cells) and
#   the seconds a free guard spends within 2 cells of him. The table shows
#   the median over the four seeds (closest: the minimum).
# - The search: cavewright-solve with its default (widening) search and at
#   most DIFFICULTY_NODES games searched tries each seed 1 to 8 alone; the
#   table shows how many seeds it solves and the median games searched (an
#   unsolved seed counts the whole budget). Games, not seconds: the same
#   table on any machine.
#
# The difficulty, 0 to 100, adds up (each part capped at its weight):
#   length   25 x log(1 + seconds/10) / log(13)      (120 s and more: 25)
#   traps    15 x traps / 8
#   digs     10 x digs / 24
#   guards   15 x (closeness + pressure) / 2, closeness = 1 - closest/4 (0
#            past 4 cells), pressure = seconds near / 10
#   search   35 x the mean over the 8 seeds of the search's cost: 1 for a
#            seed the budget fails, else log(games / 20000) / log(budget /
#            20000), from 0 (20000 games or fewer, the easiest levels) to 1
# Writes docs/levels.md (each set's section opens with its idea, its line
# "- SET: idea" in levels/README.md when it has one) and one plot per set, docs/levels/SET.png
# (difficulty against level number, made with gnuplot).
#
# Usage: scripts/level-difficulty.sh BUILD_DIR [SET...]
#   BUILD_DIR  a build with cavewright-levels, cavewright-sim and cavewright-solve
#   SET        the sets to measure (names of levels/*.txt); default all
#   JOBS=2  DIFFICULTY_NODES=2000000
# About 100 levels take about 15 minutes on two cores. Run it under nice;
# the tests do not run it. Needs gnuplot and python3.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/level-difficulty.sh BUILD_DIR [SET...]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift
src="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
budget="${DIFFICULTY_NODES:-2000000}"
command -v gnuplot >/dev/null || { echo "level-difficulty: needs gnuplot (apt-get install gnuplot-nox)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "level-difficulty: needs python3" >&2; exit 2; }
for tool in cavewright-levels cavewright-sim cavewright-solve; do
  [ -x "$build/bin/$tool" ] || { echo "level-difficulty: no $build/bin/$tool (build it first)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sets=("$@")
if [ ${#sets[@]} = 0 ]; then
  for text in "$src"/levels/*.txt; do
    [ "$(basename "$text")" = CMakeLists.txt ] || sets+=("$(basename "$text" .txt)")
  done
fi

# Reads a --trace on standard input and prints
# "frames digs traps closest near": the frame the level ended at (0 when it
# never did), digs started, guards trapped, the nearest a free guard came in
# cells (99 with no free guard) and the frames a free guard spent within 2 cells.
cat >"$work/trace.py" <<'PY'
import json, math, sys
end = 0
digs = traps = near = 0
closest = 99.0
hero_was = ""
guard_was = {}
for line in sys.stdin:
    if not line.startswith("{"):
        continue
    s = json.loads(line)
    hero = s["hero"]
    if hero["state"] in ("asDigLeft", "asDigRight") and hero["state"] != hero_was:
        digs += 1
    hero_was = hero["state"]
    nearest = 99.0
    for i, g in enumerate(s["guards"]):
        if g["state"] == "asTrapped" and guard_was.get(i) != "asTrapped":
            traps += 1
        guard_was[i] = g["state"]
        if s["state"] != "gsPlaying" or g["state"] in ("asTrapped", "asReborn", "asWaiting"):
            continue
        d = math.hypot((g["x"] - hero["x"]) / 20.0, (g["y"] - hero["y"]) / 22.0)
        nearest = min(nearest, d)
    closest = min(closest, nearest)
    if nearest <= 2.0:
        near += 1
    if s["state"] == "gsEnding":
        end = s["frame"]
        break
print(end, digs, traps, "%.1f" % closest, near)
PY

# One job: "p LEVEL SEED SCRIPT" replays a proof, "s LEVEL SEED" runs the
# search budget. Prints one line of results for it.
one() {
  local kind="$1" level="$2" seed="$3" script="${4:-}" last line
  if [ "$kind" = p ]; then
    last="$(grep -oE '^[0-9]+' "$script" | tail -1 || true)"
    mkdir -p "$work/p$level-$seed"
    cp "$work/$set.lms" "$work/p$level-$seed/$set.lms"
    line="$("$build/bin/cavewright-sim" --set "$work/p$level-$seed/$set.lms" --level "$level" --seed "$seed" \
      --frames $((${last:-0} + 600)) --script "$script" --trace 2>/dev/null | python3 "$work/trace.py")"
    rm -rf "$work/p$level-$seed"
    echo "p $level $seed $(grep -cE '^[0-9]+' "$script") $line"
  else
    line="$("$build/bin/cavewright-solve" --set "$work/$set.lms" --level "$level" --seeds "$seed" \
      --max-nodes "$budget" --seconds 100000 --stats 2>/dev/null | grep '^stats ' || true)"
    echo "s $level $seed ${line#stats }"
  fi
}
export -f one
export build work budget

mkdir -p "$src/docs/levels"
{
  echo "# Level difficulty"
  echo
  echo "Written by \`scripts/level-difficulty.sh\`. Each level is measured two ways. Its shipped proofs"
  echo "(\`levels/solutions/\`) are replayed in \`cavewright-sim\` under seeds 1 to 4: *time* is the"
  echo "solution's length in seconds, *cmds* its key presses, *digs* the holes dug, *traps* the guards"
  echo "caught in holes, *closest* the nearest a free guard came to the hero (in cells; - with no guards)"
  echo "and *near* the seconds a free guard spent within 2 cells of him; each is the median over the four"
  echo "seeds, *closest* the minimum. Then \`cavewright-solve\` with its default search and a budget of"
  echo "$budget games searched tries each seed 1 to 8 alone: *solved* is how many seeds it solves,"
  echo "*games* the median games searched (an unsolved seed counts the whole budget)."
  echo
  echo "*Difficulty* (0 to 100) adds five parts, each capped at its weight: length 25 x log(1 + time/10)"
  echo "/ log(13) (two minutes and more score all 25); traps 15 x traps / 8; digs 10 x digs / 24; guards"
  echo "15 x (closeness + pressure) / 2, with closeness 1 - closest / 4 and pressure near / 10; search 35 x"
  echo "the mean over the eight seeds of 1 for a seed not solved, else log(games / 20000) / log(budget /"
  echo "20000) (0 at 20000 games or fewer). A long level full of digging and trapping, with guards at the"
  echo "hero's heels, that the search solves only with its widest beams, scores near 100."
} >"$work/levels.md"

for set in "${sets[@]}"; do
  [ -f "$src/levels/$set.txt" ] || { echo "level-difficulty: no set $set" >&2; exit 2; }
  "$build/bin/cavewright-levels" build "$src/levels/$set.txt" -o "$work/$set.lms"
  count=$(($(stat -c %s "$work/$set.lms") / 468))
  # The names: the `name` line of each level, in order.
  awk '/^level[ \t]/ { n++ } /^name[ \t]/ { sub(/^name[ \t]+/, ""); names[n] = $0 }
    END { for (i = 1; i <= n; i++) print names[i] }' "$src/levels/$set.txt" >"$work/$set.names"
  echo "$set: $count levels, proofs x 4 seeds, budget x 8 seeds" >&2
  export set
  {
    for level in $(seq 1 "$count"); do
      base="$src/levels/solutions/$set/$(printf %03d "$level")"
      for seed in 1 2 3 4; do
        if [ -f "$base.txt" ]; then printf 'p\t%s\t%s\t%s\n' "$level" "$seed" "$base.txt"
        elif [ -f "$base-s$seed.txt" ]; then printf 'p\t%s\t%s\t%s\n' "$level" "$seed" "$base-s$seed.txt"
        else echo "level-difficulty: $set level $level has no proof for seed $seed" >&2; fi
      done
      for seed in 1 2 3 4 5 6 7 8; do printf 's\t%s\t%s\t\n' "$level" "$seed"; done
    done
  } | tr '\n' '\0' | xargs -0 -P "$jobs" -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r k l s p <<<"$1"; one "$k" "$l" "$s" "$p"' _ >"$work/runs.txt"
  # Per level: the proofs' medians, the budget's results, the difficulty.
  sort -k2,2n -k1,1 -k3,3n "$work/runs.txt" | awk -v budget="$budget" '
    function median(list,   a, k, i, j, t) {
      k = split(list, a, " ")
      if (k == 0) return "-"
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    function cap(x) { return x < 0 ? 0 : (x > 1 ? 1 : x) }
    function flush(   t, c, d, tr, nr, cl, gd, sr, score, g) {
      if (level == "") return
      if (proofs == 0) { t = c = d = tr = nr = "-"; cl = "-" }
      else {
        t = median(time); c = median(cmds); d = median(digs); tr = median(traps); nr = median(near)
        cl = (closest >= 99) ? "-" : sprintf("%.1f", closest)
      }
      g = median(games)
      score = 25 * cap(log(1 + (t == "-" ? 0 : t) / 10) / log(13))
      score += 15 * cap((tr == "-" ? 0 : tr) / 8) + 10 * cap((d == "-" ? 0 : d) / 24)
      gd = (cl == "-") ? 0 : (cap(1 - cl / 4) + cap(nr / 10)) / 2
      sr = (runs - solved) + share
      score += 15 * gd + 35 * cap(runs ? sr / runs : 1)
      printf "%d %s %s %s %s %s %s %s %d %d %s %.0f\n", level, t, c, d, tr, cl, nr, (bad ? "!" bad : "ok"),
        solved, runs, g, score
    }
    $2 != level { flush(); level = $2; proofs = solved = runs = bad = share = 0; time = cmds = digs = traps = near = games = ""; closest = 99 }
    $1 == "p" {
      # p LEVEL SEED COMMANDS FRAMES DIGS TRAPS CLOSEST NEAR
      if ($5 + 0 == 0) { bad++; next }
      proofs++
      time = time " " sprintf("%.1f", $5 / 25); cmds = cmds " " $4; digs = digs " " $6; traps = traps " " $7
      near = near " " sprintf("%.1f", $9 / 25)
      if ($8 + 0 < closest) closest = $8 + 0
    }
    $1 == "s" {
      delete f
      for (i = 4; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      runs++
      n = budget
      if (f["solved"] == 1) { solved++; n = f["nodes"] + 0; share += cap(log((n < 20000 ? 20000 : n) / 20000) / log(budget / 20000)) }
      games = games " " n
    }
    END { flush() }' >"$work/table.txt"
  {
    echo
    echo "## $set"
    echo
    # The set's idea, as levels/README.md gives it ("- NAME: idea").
    idea="$(grep -F -- "- $set: " "$src/levels/README.md" | head -1 | sed 's/^- [^:]*: //' || true)"
    [ -z "$idea" ] || { echo "Its idea: $idea"; echo; }
    echo "![Difficulty against level number in $set](levels/${set// /%20}.png)"
    echo
    echo "| level | name | time | cmds | digs | traps | closest | near | solved | games | difficulty |"
    echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  } >>"$work/levels.md"
  while read -r level t c d tr cl nr proof solved runs games score; do
    name="$(sed -n "${level}p" "$work/$set.names" | sed 's/|/\\|/g')"
    [ "$proof" = ok ] || name="$name (a proof did not replay)"
    echo "| $level | $name | $t | $c | $d | $tr | $cl | $nr | $solved/$runs | $games | $score |"
  done <"$work/table.txt" >>"$work/levels.md"
  echo "@CURVE $set@" >>"$work/levels.md"
  cp "$work/table.txt" "$work/$set.table"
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
plot "$work/table.txt" using 1:12 with linespoints pt 7 ps 0.6 lw 1.5 lc rgb "#b5651d"
PLOT
  mv "$work/plot.png" "$src/docs/levels/$set.png"
done

# The paragraph on each set's curve: where it starts and ends, its rests
# (a level easier than the one before by 10 or more) and how well difficulty
# follows the level number (rank correlation).
for set in "${sets[@]}"; do
  python3 - "$work/$set.table" "$set" >"$work/curve.txt" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
name = sys.argv[2]
levels = [int(r[0]) for r in rows]
score = [int(r[-1]) for r in rows]
n = len(score)
def ranks(v):
    order = sorted(range(len(v)), key=lambda i: v[i])
    r = [0.0] * len(v)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and v[order[j + 1]] == v[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2.0
        i = j + 1
    return r
ra, rb = ranks(levels), ranks(score)
ma, mb = sum(ra) / n, sum(rb) / n
num = sum((a - ma) * (b - mb) for a, b in zip(ra, rb))
den = (sum((a - ma) ** 2 for a in ra) * sum((b - mb) ** 2 for b in rb)) ** 0.5
rho = num / den if den else 0.0
third = max(1, n // 3)
first = sum(score[:third]) / third
middle = sum(score[third:n - third]) / max(1, n - 2 * third)
last = sum(score[n - third:]) / third
rests = [levels[i] for i in range(1, n) if score[i] <= score[i - 1] - 10]
top = max(range(n), key=lambda i: score[i])
low = min(range(n), key=lambda i: score[i])
trend = "rises" if rho >= 0.5 else ("rises loosely" if rho >= 0.2 else "does not rise")
text = (f"The {name} curve {trend}: the rank correlation of difficulty with level number is {rho:.2f}. "
        f"The first third averages {first:.0f}, the middle {middle:.0f}, the last third {last:.0f}; "
        f"the hardest is level {levels[top]} ({score[top]}), the easiest level {levels[low]} ({score[low]}). ")
if rests:
    text += "Rests (a drop of 10 or more from the level before) come at " + ", ".join(map(str, rests)) + "."
else:
    text += "It has no rest of 10 or more."
print(text)
PY
  python3 - "$work/levels.md" "@CURVE $set@" "$work/curve.txt" <<'PY'
import sys
path, mark, curve = sys.argv[1], sys.argv[2], open(sys.argv[3]).read().strip()
text = open(path).read().replace(mark + "\n", "\n" + curve + "\n")
open(path, "w").write(text)
PY
done
mv "$work/levels.md" "$src/docs/levels.md"
echo "wrote docs/levels.md and docs/levels/*.png" >&2

#!/usr/bin/env bash
# The solver's benchmark: cavewright-solve with its default settings tries
# every shipped level (levels/*.txt) under each seed 5 to 8 alone, one solve
# per job, each single-threaded; every recording it finds is replayed in
# cavewright-sim (the level's status in a fresh copy of the set must go up,
# as tests/tools/solutions.sh checks the shipped proofs). Prints one line per
# pair, then the solved pairs, those solved within 10 s, the median and worst
# seconds (an unsolved pair counts its whole run) and the median and worst
# games searched, with the machine's load.
#
# Usage: scripts/solver-bench.sh BUILD_DIR [JOBS]
#   JOBS        solves run side by side (default 2); keep it at or under the
#               free cores, or the seconds measure the queue, not the solver
#   SOLVE_ARGS  extra options for cavewright-solve (default none)
#   SETS        the sets to run (names of levels/*.txt; default all)
#   SEEDS       the seeds (default "5 6 7 8")
# Run it under nice; the tests do not run it.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/solver-bench.sh BUILD_DIR [JOBS]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
jobs="${2:-2}"
src="$(cd "$(dirname "$0")/.." && pwd)"
for tool in cavewright-levels cavewright-sim cavewright-solve; do
  [ -x "$build/bin/$tool" ] || { echo "solver-bench: no $build/bin/$tool (build it first)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sets=()
if [ -n "${SETS:-}" ]; then
  IFS=',' read -r -a sets <<<"$SETS"
else
  for text in "$src"/levels/*.txt; do
    [ "$(basename "$text")" = CMakeLists.txt ] || sets+=("$(basename "$text" .txt)")
  done
fi
seeds="${SEEDS:-5 6 7 8}"

# One pair: prints "SET LEVEL SEED ok|FAIL|bad SECONDS GAMES".
one() {
  local set="$1" level="$2" seed="$3" dir start end stats games result last before after
  dir="$work/$set-$level-$seed"
  mkdir -p "$dir"
  cp "$work/$set.lms" "$dir/$set.lms"
  start="$(date +%s.%N)"
  # shellcheck disable=SC2086
  stats="$("$build/bin/cavewright-solve" --set "$dir/$set.lms" --level "$level" --seeds "$seed" --stats \
    ${SOLVE_ARGS:-} -o "$dir/proof.txt" 2>/dev/null | grep '^stats ' || true)"
  end="$(date +%s.%N)"
  games="$(sed -n 's/.* nodes=\([0-9]*\).*/\1/p' <<<"$stats")"
  result=FAIL
  if [ -s "$dir/proof.txt" ]; then
    result=bad
    last="$(grep -oE '^[0-9]+' "$dir/proof.txt" | tail -1 || true)"
    before="$(od -An -t d4 -j $(((level - 1) * 468)) -N 4 "$dir/$set.lms" | tr -d ' ')"
    if "$build/bin/cavewright-sim" --set "$dir/$set.lms" --level "$level" --seed "$seed" \
        --frames $((${last:-0} + 600)) --script "$dir/proof.txt" >/dev/null 2>&1; then
      after="$(od -An -t d4 -j $(((level - 1) * 468)) -N 4 "$dir/$set.lms" | tr -d ' ')"
      [ "$after" -gt "$before" ] && result=ok
    fi
  fi
  rm -rf "$dir"
  printf '%s\t%s\t%s\t%s\t%.2f\t%s\n' "$set" "$level" "$seed" "$result" "$(echo "$end - $start" | bc)" "${games:-0}"
}
export -f one
export build work

for set in "${sets[@]}"; do
  [ -f "$src/levels/$set.txt" ] || { echo "solver-bench: no set $set" >&2; exit 2; }
  "$build/bin/cavewright-levels" build "$src/levels/$set.txt" -o "$work/$set.lms"
done
echo "load before: $(uptime)"
for set in "${sets[@]}"; do
  count=$(($(stat -c %s "$work/$set.lms") / 468))
  for level in $(seq 1 "$count"); do
    for seed in $seeds; do printf '%s\t%s\t%s\n' "$set" "$level" "$seed"; done
  done
done | tr '\n' '\0' | xargs -0 -P "$jobs" -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r s l k <<<"$1"; one "$s" "$l" "$k"' _ \
  | tee "$work/runs.txt"
echo "load after: $(uptime)"
python3 - "$work/runs.txt" <<'PY'
import statistics, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
if not rows:
    sys.exit()
n = len(rows)
ok = [r for r in rows if r[3] == "ok"]
fast = [r for r in ok if float(r[4]) <= 10]
bad = [r for r in rows if r[3] == "bad"]
secs = [float(r[4]) for r in rows]
games = [int(r[5]) for r in rows]
print(f"pairs {n}: solved {len(ok)} ({100 * len(ok) / n:.1f} %), within 10 s {len(fast)} "
      f"({100 * len(fast) / n:.1f} %), recordings that did not replay {len(bad)}")
print(f"seconds: median {statistics.median(secs):.2f}, worst {max(secs):.2f}; "
      f"games searched: median {statistics.median(games):.0f}, worst {max(games)}")
for r in sorted(rows, key=lambda r: -float(r[4]))[:5]:
    print("slowest:", " ".join(r))
PY

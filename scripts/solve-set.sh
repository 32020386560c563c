#!/usr/bin/env bash
# Finds a recorded solution for every level of a shipped set that has none yet
# (or for the levels named), with cavewright-solve: seeds 1, 2 and 3 first; a
# level only solvable with seed 1 is reported, so its notes can say why.
# Usage: scripts/solve-set.sh BUILD_DIR SET_NAME [LEVEL...]
# Writes levels/solutions/SET_NAME/NNN.txt. Run it under nice: it is CPU-heavy.
set -euo pipefail
build="$1"
set_name="$2"
shift 2
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/cavewright-levels" build "$src/levels/$set_name.txt" -o "$work/$set_name.lms"
count=$(( $(stat -c %s "$work/$set_name.lms") / 468 ))
out="$src/levels/solutions/$set_name"
mkdir -p "$out"
levels=("$@")
named=${#levels[@]}
[ "$named" -gt 0 ] || levels=($(seq 1 "$count"))
for n in "${levels[@]}"; do
  file="$out/$(printf %03d "$n").txt"
  [ "$named" -gt 0 ] || [ ! -e "$file" ] || continue
  for attempt in "1,2,3 800 45" "1,2,3 3000 120" "1 3000 120"; do
    read -r seeds beam seconds <<<"$attempt"
    if "$build/bin/cavewright-solve" --set "$work/$set_name.lms" --level "$n" --seeds "$seeds" --beam "$beam" \
        --seconds "$seconds" -o "$file" 2>"$work/log"; then
      tail -1 "$work/log"
      [ "$seeds" = "1,2,3" ] || echo "level $n: solved with seed 1 only"
      break
    fi
    echo "level $n: no solution with seeds $seeds, beam $beam"
  done
done

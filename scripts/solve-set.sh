#!/usr/bin/env bash
# Finds a recorded solution for every level of a shipped set that has none yet
# (or anew for the levels named), with cavewright-solve: a quick search over
# every level, then wider ones for the levels left, for seeds 1, 2 and 3, and
# last for seed 1 alone; such a level is reported, so its notes can say why.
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
# Levels named are solved anew.
for n in "${levels[@]}"; do [ "$named" = 0 ] || rm -f "$out/$(printf %03d "$n").txt"; done
# A quick search over every level first, then wider ones for those left.
for attempt in "1,2,3 800 90" "1 800 90" "1 3000 180"; do
  read -r seeds beam seconds <<<"$attempt"
  for n in "${levels[@]}"; do
    file="$out/$(printf %03d "$n").txt"
    [ ! -e "$file" ] || continue
    if "$build/bin/cavewright-solve" --set "$work/$set_name.lms" --level "$n" --seeds "$seeds" --beam "$beam" \
        --seconds "$seconds" -o "$file.new" 2>"$work/log"; then
      mv "$file.new" "$file"
      tail -1 "$work/log"
      [ "$seeds" = "1,2,3" ] || echo "level $n: solved with seed 1 only"
    else
      rm -f "$file.new"
      echo "level $n: no solution with seeds $seeds, beam $beam"
    fi
  done
done

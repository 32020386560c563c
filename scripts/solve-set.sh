#!/usr/bin/env bash
# Finds recorded solutions for the levels of a shipped set, with
# cavewright-solve, so that every level is proven under seeds 1 to 4:
# levels/solutions/SET/NNN.txt when one recording completes the level under
# all four seeds, else NNN-sK.txt for each seed K alone. A quick search over
# every level comes first, then wider ones for the levels and seeds left.
# Levels that already have their proofs are skipped; the levels named are
# solved anew.
# Usage: scripts/solve-set.sh BUILD_DIR SET_NAME [LEVEL...]
#   SOLVE_TRIES="seeds beam seconds;..."  the searches tried in turn for the
#   four seeds together (default "1,2,3,4 800 90;1,2,3,4 3000 180"); each
#   seed alone is then tried with "K 800 90" and "K 3000 180".
# Run it under nice: it is CPU-heavy.
set -euo pipefail
build="$1"
set_name="$2"
shift 2
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# `name` and `hint` lines are level fields the set file does not store; an
# older build of the tool may not know them, so they are left out here.
grep -vE '^(name|hint)( |$)' "$src/levels/$set_name.txt" >"$work/$set_name.txt"
"$build/bin/cavewright-levels" build "$work/$set_name.txt" -o "$work/$set_name.lms"
count=$(($(stat -c %s "$work/$set_name.lms") / 468))
out="$src/levels/solutions/$set_name"
mkdir -p "$out"
levels=("$@")
named=${#levels[@]}
[ "$named" -gt 0 ] || levels=($(seq 1 "$count"))

proven() {  # level number: 0 when every seed 1-4 has a proof
  local base="$out/$(printf %03d "$1")"
  [ -e "$base.txt" ] && return 0
  for k in 1 2 3 4; do [ -e "$base-s$k.txt" ] || return 1; done
  return 0
}
solve() {  # level, seeds, beam, seconds, output file
  if "$build/bin/cavewright-solve" --set "$work/$set_name.lms" --level "$1" --seeds "$2" --beam "$3" \
      --seconds "$4" -o "$5.new" 2>"$work/log"; then
    mv "$5.new" "$5"
    echo "level $1 (seeds $2): $(tail -1 "$work/log")"
    return 0
  fi
  rm -f "$5.new"
  echo "level $1: no solution with seeds $2, beam $3, $4 s"
  return 1
}

for n in "${levels[@]}"; do
  base="$out/$(printf %03d "$n")"
  [ "$named" = 0 ] || rm -f "$base.txt" "$base"-s[1-4].txt
done
IFS=';' read -r -a tries <<<"${SOLVE_TRIES:-1,2,3,4 800 90;1,2,3,4 3000 180}"
for attempt in "${tries[@]}"; do
  read -r seeds beam seconds <<<"$attempt"
  for n in "${levels[@]}"; do
    proven "$n" && continue
    base="$out/$(printf %03d "$n")"
    ls "$base"-s[1-4].txt >/dev/null 2>&1 && continue  # already split by seed
    solve "$n" "$seeds" "$beam" "$seconds" "$base.txt" || true
  done
done
for attempt in "800 90" "3000 180"; do
  read -r beam seconds <<<"$attempt"
  for n in "${levels[@]}"; do
    proven "$n" && continue
    base="$out/$(printf %03d "$n")"
    for k in 1 2 3 4; do
      [ -e "$base-s$k.txt" ] || solve "$n" "$k" "$beam" "$seconds" "$base-s$k.txt" || true
    done
  done
done
for n in "${levels[@]}"; do proven "$n" || echo "level $n: NOT PROVEN for every seed 1-4"; done

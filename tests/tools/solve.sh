#!/usr/bin/env bash
# cavewright-solve: finds a script for a small level with a guard, with its
# widening search and with one fixed beam, names the seeds it holds for, and
# the simulator completes the level with it; a level that cannot be finished
# and a spent budget of games give exit 1 and write nothing; usage errors
# exit 2. Budgets are games searched, never seconds.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
solve="$build/bin/cavewright-solve"
source "$(dirname "$0")/lib.sh"
"$build/bin/cavewright-levels" build "$src/tests/tools/fixtures/check-faults.txt" -o "$work/Faults.lms"
before="$(cksum <"$work/Faults.lms")"

"$solve" --set "$work/Faults.lms" --level 1 --seconds 0 --max-nodes 200000 -o "$work/001.txt" 2>"$work/log" ||
  fail "no solution for a simple level: $(tail -3 "$work/log")"
"$solve" --set "$work/Faults.lms" --level 1 --beam 50 --seconds 0 --max-nodes 200000 -o "$work/001-beam.txt" \
  2>/dev/null || fail "no solution for a simple level with a fixed beam"
head -1 "$work/001.txt" | grep -qE '^# Level 001 of Faults: found by cavewright-solve; completes at frame [0-9]+ with seeds 1 2 3\.$' ||
  fail "first line: $(head -1 "$work/001.txt")"
[ "$(cksum <"$work/Faults.lms")" = "$before" ] || fail "the solver changed the set file"
for script in "$work/001.txt" "$work/001-beam.txt"; do
  last="$(grep -oE '^[0-9]+' "$script" | tail -1)"
  for seed in 1 2 3; do
    cp "$work/Faults.lms" "$work/run.lms"
    "$build/bin/cavewright-sim" --set "$work/run.lms" --level 1 --seed "$seed" --frames $((last + 600)) \
      --script "$script" >/dev/null
    [ "$(od -An -t d4 -N 4 "$work/run.lms" | tr -d ' ')" = 1 ] ||
      fail "seed $seed: $(basename "$script") does not complete level 1"
  done
done

# The sealed chest cannot be taken: no script.
rc=0
"$solve" --set "$work/Faults.lms" --level 2 --seconds 0 --max-nodes 2000000 -o "$work/002.txt" 2>"$work/log" || rc=$?
[ "$rc" = 1 ] && [ ! -e "$work/002.txt" ] || fail "an unsolvable level: exit $rc"
grep -q "no game left to search" "$work/log" || fail "an unsolvable level: $(tail -1 "$work/log")"

# A budget too small for the level: not found, the games counted, nothing written.
rc=0
out="$("$solve" --set "$work/Faults.lms" --level 1 --seconds 0 --max-nodes 40 --stats -o "$work/small.txt" 2>"$work/log")" ||
  rc=$?
[ "$rc" = 1 ] && [ ! -e "$work/small.txt" ] && grep -q "out of games" "$work/log" ||
  fail "a spent budget: exit $rc, $(tail -1 "$work/log")"
[[ "$out" =~ ^stats\ solved=0\ nodes=([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -ge 40 ] || fail "a spent budget's stats: $out"

"$solve" --help | grep -q -- "--max-nodes N" || fail "--help does not name the budget"

for args in "" "--set $work/Faults.lms" "--set $work/Faults.lms --level 9" "--level 1 --fast 2"; do
  rc=0
  # shellcheck disable=SC2086
  "$solve" $args >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "'$args' exited $rc, not 2"
done
echo "solve: all checks passed"

#!/usr/bin/env bash
# cavewright-solve: finds a script for a small level with a guard, names the
# seeds it holds for, and the simulator completes the level with it; a level
# that cannot be finished gives exit 1 and writes nothing; usage errors exit 2.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
solve="$build/bin/cavewright-solve"
source "$(dirname "$0")/lib.sh"
"$build/bin/cavewright-levels" build "$src/tests/tools/fixtures/check-faults.txt" -o "$work/Faults.lms"
before="$(cksum <"$work/Faults.lms")"

"$solve" --set "$work/Faults.lms" --level 1 --beam 200 --seconds 60 -o "$work/001.txt" 2>"$work/log" ||
  fail "no solution for a simple level: $(tail -3 "$work/log")"
head -1 "$work/001.txt" | grep -qE '^# Level 001 of Faults: found by cavewright-solve; completes at frame [0-9]+ with seeds 1 2 3\.$' ||
  fail "first line: $(head -1 "$work/001.txt")"
[ "$(cksum <"$work/Faults.lms")" = "$before" ] || fail "the solver changed the set file"
last="$(grep -oE '^[0-9]+' "$work/001.txt" | tail -1)"
for seed in 1 2 3; do
  cp "$work/Faults.lms" "$work/run.lms"
  "$build/bin/cavewright-sim" --set "$work/run.lms" --level 1 --seed "$seed" --frames $((last + 600)) \
    --script "$work/001.txt" >/dev/null
  [ "$(od -An -t d4 -N 4 "$work/run.lms" | tr -d ' ')" = 1 ] || fail "seed $seed: the script does not complete level 1"
done

# The sealed chest cannot be taken: no script.
rc=0
"$solve" --set "$work/Faults.lms" --level 2 --beam 100 --seconds 30 -o "$work/002.txt" 2>/dev/null || rc=$?
[ "$rc" = 1 ] && [ ! -e "$work/002.txt" ] || fail "an unsolvable level: exit $rc"

for args in "" "--set $work/Faults.lms" "--set $work/Faults.lms --level 9" "--level 1 --fast 2"; do
  rc=0
  # shellcheck disable=SC2086
  "$solve" $args >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "'$args' exited $rc, not 2"
done
echo "solve: all checks passed"

#!/usr/bin/env bash
# Every shipped level is proven solvable: each set passes `cavewright-levels
# check`, ships every level as "TESTED OK" (status 1), and has a recorded
# solution levels/solutions/<set>/NNN.txt that cavewright-sim, run with
# --level NNN for the script's last frame plus 600 frames, turns into a
# completion (the level's count in the set file goes up by one). Each
# solution is replayed with every seed its first line names ("with seeds 1 2
# 3"); seed 1 is always among them.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
levels="$build/bin/cavewright-levels"
sim="$build/bin/cavewright-sim"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
status_of() { od -An -t d4 -j $((($2 - 1) * 468)) -N 4 "$1" | tr -d ' '; }

sets=0
for text in "$src"/levels/*.txt; do
  name="$(basename "$text" .txt)"
  [ "$name" != CMakeLists ] || continue
  sets=$((sets + 1))
  "$levels" build "$text" -o "$work/$name.lms" || { fail "$name does not build"; continue; }
  "$levels" check "$text" >"$work/check.txt" || fail "$name does not pass check: $(grep -v ': ok' "$work/check.txt")"
  count=$(($(stat -c %s "$work/$name.lms") / 468))
  replays=0
  for n in $(seq 1 "$count"); do
    [ "$(status_of "$work/$name.lms" "$n")" = 1 ] || fail "$name level $n is not shipped as TESTED OK (status 1)"
    script="$src/levels/solutions/$name/$(printf %03d "$n").txt"
    if [ ! -f "$script" ]; then
      fail "$name level $n has no recorded solution ($script)"
      continue
    fi
    seeds="$(head -1 "$script" | grep -oE 'with seeds( [0-9]+)+' | cut -d' ' -f3- || true)"
    [[ " $seeds " == *" 1 "* ]] || fail "$script: its first line does not name seed 1 (\"with seeds 1 ...\")"
    last="$(grep -oE '^[0-9]+' "$script" | tail -1)"
    for seed in $seeds; do
      cp "$work/$name.lms" "$work/run.lms"
      "$sim" --set "$work/run.lms" --level "$n" --seed "$seed" --frames $((last + 600)) --script "$script" >/dev/null
      after="$(status_of "$work/run.lms" "$n")"
      [ "$after" = 2 ] || fail "$name level $n: its solution with seed $seed does not complete it (status $after)"
      replays=$((replays + 1))
    done
  done
  echo "$name: $count levels, $replays replays"
done
[ "$sets" -ge 1 ] || fail "no shipped sets"
[ "$failures" = 0 ] || exit 1
echo "solutions: all checks passed"

#!/usr/bin/env bash
# Every shipped level is proven solvable under seeds 1 to 4: each set passes
# `cavewright-levels check`, ships every level as "TESTED OK" (status 1), and
# has recorded solutions in levels/solutions/<set>/: NNN.txt, one recording
# that completes the level under each of the seeds 1, 2, 3 and 4, or else
# NNN-s1.txt to NNN-s4.txt, one per seed. Each is replayed by cavewright-sim
# --level NNN for the script's last frame plus 600 frames and must turn into
# a completion (the level's count in the set file goes up by one). In the
# seed-1 proof every guard of the level leaves its start cell at some frame.
# Arguments: build dir, source dir, and optionally the folder holding the
# sets' text files and their solutions/ (default SRC/levels).
set -euo pipefail
build="$1"
src="$2"
folder="${3:-$src/levels}"
levels="$build/bin/cavewright-levels"
sim="$build/bin/cavewright-sim"
source "$(dirname "$0")/lib.sh"
status_of() { od -An -t d4 -j $((($2 - 1) * 468)) -N 4 "$1" | tr -d ' '; }

# replay SET LEVEL SCRIPT SEED: true when the script completes the level;
# with seed 1, also that every guard moved.
replay() {
  local name="$1" n="$2" script="$3" seed="$4" last after
  last="$(grep -oE '^[0-9]+' "$script" | tail -1 || true)"
  cp "$work/$name.lms" "$work/run.lms"
  if ! "$sim" --set "$work/run.lms" --level "$n" --seed "$seed" --frames $((${last:-0} + 600)) \
      --script "$script" --summary >"$work/run.txt"; then
    fault "$script does not replay"
    return
  fi
  after="$(status_of "$work/run.lms" "$n")"
  [ "$after" = 2 ] || fault "$name level $n: $(basename "$script") with seed $seed does not complete it (status $after)"
  if [ "$seed" = 1 ] && grep -q '^guard [0-9]* stayed$' "$work/run.txt"; then
    fault "$name level $n: in the seed-1 proof $(grep '^guard [0-9]* stayed$' "$work/run.txt" | cut -d' ' -f1,2 |
      paste -sd, -) never leave their start cells"
  fi
  replays=$((replays + 1))
}

sets=0
for text in "$folder"/*.txt; do
  name="$(basename "$text" .txt)"
  [ "$name" != CMakeLists ] || continue
  sets=$((sets + 1))
  "$levels" build "$text" -o "$work/$name.lms" || { fault "$name does not build"; continue; }
  "$levels" check "$text" >"$work/check.txt" || fault "$name does not pass check: $(grep -v ': ok' "$work/check.txt")"
  count=$(($(stat -c %s "$work/$name.lms") / 468))
  replays=0
  for n in $(seq 1 "$count"); do
    [ "$(status_of "$work/$name.lms" "$n")" = 1 ] || fault "$name level $n is not shipped as TESTED OK (status 1)"
    base="$folder/solutions/$name/$(printf %03d "$n")"
    if [ -f "$base.txt" ]; then
      for seed in 1 2 3 4; do replay "$name" "$n" "$base.txt" "$seed"; done
      continue
    fi
    for seed in 1 2 3 4; do
      if [ -f "$base-s$seed.txt" ]; then
        replay "$name" "$n" "$base-s$seed.txt" "$seed"
      else
        fault "$name level $n has no proof for seed $seed ($base.txt or $base-s$seed.txt)"
      fi
    done
  done
  echo "$name: $count levels, $replays replays"
done
[ "$sets" -ge 1 ] || fault "no level sets in $folder"
finish
echo "solutions: all checks passed"

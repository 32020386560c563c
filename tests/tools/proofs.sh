#!/usr/bin/env bash
# The proof check of tests/tools/solutions.sh on a small set of our own
# (tests/tools/fixtures/proofs): it passes as it stands, and fails, naming the
# fault, when a seed has no proof, when a proof does not complete its level,
# and when a guard of the seed-1 proof never leaves its start cell.
# Arguments: build dir, source dir.
set -u
build="$1"
src="$2"
fixture="$src/tests/tools/fixtures/proofs"
check="$src/tests/tools/solutions.sh"
source "$(dirname "$0")/lib.sh"

bash "$check" "$build" "$src" "$fixture" >"$work/out" 2>&1 || fault "the fixture set does not pass: $(cat "$work/out")"
grep -q '^Proofs: 2 levels, 8 replays$' "$work/out" || fault "expected 8 replays: $(cat "$work/out")"

expect_failure() {  # description, folder, text the report must hold
  if bash "$check" "$build" "$src" "$2" >"$work/out" 2>&1; then
    fault "$1: passed"
  elif ! grep -qF "$3" "$work/out"; then
    fault "$1: the report does not say \"$3\": $(cat "$work/out")"
  fi
}
copy() { rm -rf "$work/set"; cp -r "$fixture" "$work/set"; }

copy
rm "$work/set/solutions/Proofs/002-s3.txt"
expect_failure "a seed without a proof" "$work/set" "level 2 has no proof for seed 3"

copy  # level 2's seed-4 proof stops before the last climb
head -n 8 "$fixture/solutions/Proofs/002-s4.txt" >"$work/set/solutions/Proofs/002-s4.txt"
expect_failure "a proof that does not complete" "$work/set" "002-s4.txt with seed 4 does not complete it"

copy  # a second guard walled into the first level's bottom row (it becomes guard 1)
sed -i '0,/^============================$/s//====G=======================/' "$work/set/Proofs.txt"
expect_failure "a guard that never moves" "$work/set" "guard 1 never leave"

finish
echo "proofs: all checks passed"

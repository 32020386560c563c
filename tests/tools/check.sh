#!/usr/bin/env bash
# cavewright-levels check: one line a level naming each fault (a sealed chest,
# no way to the top, no hero), the same for the built set file, a non-zero
# exit when a level fails, and usage errors.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
tool="$build/bin/cavewright-levels"
source "$(dirname "$0")/lib.sh"

fixture="$src/tests/tools/fixtures/check-faults.txt"
expected="level 001: ok; warning: a sealed empty area of 308 cells at row 5 column 1
level 002: the chest at row 3 column 11 cannot be reached
level 003: no way to the top row from the chest at row 5 column 7
level 004: no Cavewright"
rc=0
"$tool" check "$fixture" >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "check of failing levels exited $rc, not 1"
[ "$(cat "$work/out")" = "$expected" ] || fail "check output:
$(cat "$work/out")"

# The built set file gives the same report.
"$tool" build "$fixture" -o "$work/Faults.lms"
rc=0
"$tool" check "$work/Faults.lms" >"$work/out2" || rc=$?
[ "$rc" = 1 ] && cmp -s "$work/out" "$work/out2" || fail "check of the .lms differs: $(cat "$work/out2")"

# A set whose levels are all good exits 0 (its warnings do not fail it).
sed -n '1,/^; 2\./p' "$fixture" | head -n -1 >"$work/Good.txt"
"$tool" check "$work/Good.txt" >"$work/out3" || fail "a good set failed: $(cat "$work/out3")"
[ "$(cat "$work/out3")" = "level 001: ok; warning: a sealed empty area of 308 cells at row 5 column 1" ] || fail "good set: $(cat "$work/out3")"

# Bad input: usage (2), unreadable or malformed files (1, the reason named).
for args in "check" "check a b"; do
  rc=0
  # shellcheck disable=SC2086
  "$tool" $args >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "'$args' exited $rc, not 2"
done
rc=0
"$tool" check "$work/missing.txt" 2>"$work/err" >/dev/null || rc=$?
[ "$rc" = 1 ] && grep -qi "cannot read" "$work/err" || fail "missing file: $rc $(cat "$work/err")"
printf 'level\n....\n' >"$work/bad.txt"
rc=0
"$tool" check "$work/bad.txt" 2>"$work/err" >/dev/null || rc=$?
[ "$rc" = 1 ] && grep -q "line 2" "$work/err" || fail "malformed text: $rc $(cat "$work/err")"
: >"$work/Empty.lms"
rc=0
"$tool" check "$work/Empty.lms" 2>"$work/err" >/dev/null || rc=$?
[ "$rc" = 1 ] && grep -q "no levels" "$work/err" || fail "empty set: $rc $(cat "$work/err")"
echo "check: all checks passed"

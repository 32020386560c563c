#!/usr/bin/env bash
# cavewright-levels similar: no two shipped levels, in one set or across
# sets, share more than 55 % of their used cells, also with one mirrored; a
# near-copy (a level and its mirror image with one cell changed) is named.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
tool="$build/bin/cavewright-levels"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

sets=()
for text in "$src"/levels/*.txt; do
  [ "$(basename "$text")" = CMakeLists.txt ] || sets+=("$text")
done
"$tool" similar "${sets[@]}" >"$work/out" || fail "shipped levels too alike:
$(cat "$work/out")"

# A set of two levels, the second the first mirrored with one cell changed,
# and a third set holding the first again.
level() {
  echo "level"
  echo "...H........................"
  echo "...H........................"
  echo ".C.H.......\$........G......."
  echo "$1"
  for _ in $(seq 1 12); do echo "............................"; done
}
{ level "=======######==============="; } >"$work/One.txt"
{ level "===========##===============" | rev | sed 's/^level$/level/'; } >"$work/Two.txt"
sed -i 's/^level$/level/; 0,/\$/s/\$/./' "$work/Two.txt"
rc=0
"$tool" similar "$work/One.txt" "$work/Two.txt" >"$work/pair" || rc=$?
[ "$rc" = 1 ] && grep -q "^One level 1 and Two level 1: [0-9]* % alike (one mirrored)$" "$work/pair" ||
  fail "mirrored near-copy: $rc $(cat "$work/pair")"
"$tool" similar "$work/One.txt" >/dev/null || fail "one level alone is alike to nothing"
rc=0
"$tool" similar "$work/missing.txt" >/dev/null 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "a missing set exited $rc"
rc=0
"$tool" similar >/dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "no sets exited $rc"
echo "similar: all checks passed"

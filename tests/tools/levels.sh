#!/usr/bin/env bash
# cavewright-levels: dump and build round trip byte for byte, refusal of bad
# text and bad command lines, and the shape of every shipped level.
# Arguments: build dir, source dir.
set -u
build=$1
src=$2
tool=$build/bin/cavewright-levels
source "$(dirname "$0")/lib.sh"
passes=0
pass() { passes=$((passes + 1)); }

[ -x "$tool" ] || fail "$tool not built"

# --- round trip: arbitrary bytes (odd status values, reserved bytes) ---------
# Three records made here byte by byte (not by the tool): stored tile codes
# 0..9, and status and reserved bytes that are anything at all.
record() {  # $1: the 20 bytes of status and reserved as printf escapes
  printf '%b' "$1"
  local i
  for ((i = 0; i < 448; i++)); do printf "\\$(printf '%03o' $(((i * 7 + ${#1}) % 10)))"; done
}
{
  record '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  record '\xff\xff\xff\xff\x01\x23\x45\x67\x89\xab\xcd\xef\x00\xff\x10\x20\x30\x40\x50\x60'
  record '\xff\xff\xff\x7f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0a'
} > "$work/any.lms"
[ "$(wc -c < "$work/any.lms")" -eq 1404 ] || fail "fixture is $(wc -c < "$work/any.lms") bytes"
if "$tool" dump "$work/any.lms" > "$work/any.txt" 2> "$work/err" &&
   "$tool" build "$work/any.txt" -o "$work/again.lms" &&
   cmp -s "$work/any.lms" "$work/again.lms"; then pass; else fault "round trip changed bytes"; fi
grep -q '^reserved 0123456789abcdef00ff102030405060$' "$work/any.txt" && pass || fault "dump lost the reserved bytes"
grep -q '^level 2147483647$' "$work/any.txt" && pass || fault "dump lost the largest status"
grep -q '^level 4294967295$' "$work/any.txt" && pass || fault "dump lost a negative status (its 32 bits, unsigned)"

# --- an incomplete tail is dumped with a warning -----------------------------
cp "$work/any.lms" "$work/torn.lms"
head -c 100 "$work/any.lms" >> "$work/torn.lms"
if "$tool" dump "$work/torn.lms" > "$work/torn.txt" 2> "$work/torn.err"; then pass; else fault "dump of a torn file failed"; fi
grep -qi 'incomplete' "$work/torn.err" && grep -q '100 bytes' "$work/torn.err" && pass ||
  fault "no warning about the incomplete tail: $(cat "$work/torn.err")"
cmp -s "$work/torn.txt" "$work/any.txt" && pass || fault "torn dump differs from the whole records"

# --- malformed text names the line and writes nothing -------------------------
{ echo "level"; for i in $(seq 1 5); do echo "............................"; done
  echo "..........X................."; for i in $(seq 1 10); do echo "............................"; done; } > "$work/bad.txt"
echo "keep me" > "$work/existing.lms"
if "$tool" build "$work/bad.txt" -o "$work/existing.lms" 2> "$work/bad.err"; then
  fault "malformed text accepted"
else pass; fi
grep -q 'line 7' "$work/bad.err" && grep -q "'X'" "$work/bad.err" && pass || fault "error does not name line 7: $(cat "$work/bad.err")"
[ "$(cat "$work/existing.lms")" = "keep me" ] && pass || fault "a failed build changed the output file"
"$tool" build "$work/bad.txt" -o "$work/new.lms" 2> /dev/null
[ ! -e "$work/new.lms" ] && pass || fault "a failed build created the output file"
[ -z "$(ls "$work" | grep '\.tmp$')" ] && pass || fault "a failed build left a temporary file"

# --- status and reserved lines take nothing but what they say -----------------
rows16() { for _ in $(seq 1 16); do echo "............................"; done; }
for head in "level -7" "level +5" "level 4294967296" "level 5 5"; do
  { echo "$head"; rows16; } >"$work/status.txt"
  "$tool" build "$work/status.txt" -o "$work/status.lms" 2>"$work/status.err" && fault "'$head' accepted" ||
    { grep -q 'line 1: level status' "$work/status.err" && pass || fault "'$head': $(cat "$work/status.err")"; }
done
{ echo "level"; echo "reserved00112233445566778899aabbccddeeff"; rows16; } >"$work/glued.txt"
"$tool" build "$work/glued.txt" -o "$work/glued.lms" 2>"$work/glued.err" && fault "glued reserved accepted" ||
  { grep -q 'line 2: reserved' "$work/glued.err" && pass || fault "glued reserved: $(cat "$work/glued.err")"; }

# --- a file that never ends, or is larger than a set can be, is refused ---------
if timeout 20 "$tool" dump /dev/zero >/dev/null 2>"$work/zero.err"; then fault "dump of /dev/zero succeeded"
else grep -q 'not a plain file' "$work/zero.err" && pass || fault "dump of /dev/zero: $(cat "$work/zero.err")"; fi
if truncate -s $((2147483647 * 468 + 468)) "$work/huge.lms" 2>/dev/null; then
  if timeout 20 "$tool" dump "$work/huge.lms" >/dev/null 2>"$work/huge.err"; then fault "dump of a 1 TB set succeeded"
  else grep -q 'larger than any level map set file can be' "$work/huge.err" && pass || fault "huge dump: $(cat "$work/huge.err")"; fi
  rm -f "$work/huge.lms"
fi

# --- command line errors exit 2 -------------------------------------------------
for args in "" "dump" "dump a b" "build $work/any.txt" "build -o $work/x.lms" "frobnicate" "build $work/any.txt -o"; do
  # shellcheck disable=SC2086
  "$tool" $args > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] && pass || fault "'$args' exited $rc, expected 2"
done
"$tool" dump "$work/missing.lms" > /dev/null 2>&1
rc=$?
[ $rc -eq 1 ] && pass || fault "dump of a missing file exited $rc, expected 1"

# --- every shipped level ----------------------------------------------------------
shopt -s nullglob
sets=()
for text in "$src"/levels/*.txt; do
  [ "$(basename "$text")" = CMakeLists.txt ] || sets+=("$text")
done
[ ${#sets[@]} -gt 0 ] && pass || fault "no shipped level sets"
for text in "${sets[@]}"; do
  name=$(basename "$text" .txt)
  if ! "$tool" build "$text" -o "$work/$name.lms" 2> "$work/$name.err"; then
    fault "$name does not build: $(cat "$work/$name.err")"
    continue
  fi
  "$tool" dump "$work/$name.lms" > "$work/$name.dump"
  report=$(awk -v set="$name" '
    function check() {
      if (n == 0) return
      if (rows != 16) printf "%s level %d: %d rows\n", set, n, rows
      if (heroes != 1) printf "%s level %d: %d heroes\n", set, n, heroes
      if (guards > 5) printf "%s level %d: %d guards\n", set, n, guards
      if (chests < 1) printf "%s level %d: no chest\n", set, n
      if (top < 1) printf "%s level %d: no ladder in row 0 or 1\n", set, n
    }
    /^;/ { next }
    /^level/ { check(); n++; rows = heroes = guards = chests = top = 0; next }
    /^reserved/ { next }
    /^(name|hint)( |$)/ { next }
    NF { rows++
         heroes += gsub(/C/, "C"); guards += gsub(/G/, "G"); chests += gsub(/\$/, "$")
         if (rows <= 2) top += gsub(/[Hh]/, "&") }
    END { check(); if (n == 0) printf "%s: no levels\n", set }' "$work/$name.dump")
  if [ -z "$report" ]; then pass; else fault "$report"; fi
  [ "$name" != Cavewright ] || [ "$(grep -c '^level' "$work/$name.dump")" -ge 8 ] && pass || fault "Cavewright has fewer than 8 levels"
done

echo "$passes passed, $failures failed"
finish

#!/usr/bin/env bash
# The real program under Xvfb with a set of our own whose level has a name
# and a hint: when the level is ready and waits for the first move, the name
# band lies across the playfield (its amber frame one row below the top,
# since the hero starts in the lower half, with the name in amber inside);
# the first move takes it away.
# Usage: names.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
levels_tool="$(dirname "$1")/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no $levels_tool"

amber='rgb(247,179,38)'
# One level: the hero low on the left, a chest to his right, the way out by
# the ladder in the last column (kept clear of the rows looked at).
{
  echo "level"
  echo "name The Long Walk"
  echo "hint Take the chest, then climb out on the right."
  for _ in $(seq 0 13); do echo "...........................H"; done
  echo "..C.......\$................H"
  echo "============================"
} >"$E2E_TMP/Named.txt"
maps="$E2E_PROGRAM/Level Maps"
"$levels_tool" build "$E2E_TMP/Named.txt" -o "$maps/Cavewright.lms" || fail "cannot build the test set"
[ "$(cat "$maps/Cavewright.names")" = "The Long Walk	Take the chest, then climb out on the right." ] ||
  fail "the names file beside the set is not as built"

e2e_start_display
e2e_open_play_window
# The band's inner frame line (one row below the playfield's top) and the
# middle of the band, where the name is written.
frame_line() { echo "520x1+$((WX + 81))+$((WY + 68 + 22 + 1))"; }
name_area() { echo "400x18+$((WX + 151))+$((WY + 68 + 22 + 5))"; }
band_shown() {
  e2e_shot "$E2E_TMP/$1.png"
  awk -v f="$(e2e_colour_share "$E2E_TMP/$1.png" "$(frame_line)" "$amber")" \
      -v n="$(e2e_colour_share "$E2E_TMP/$1.png" "$(name_area)" "$amber")" 'BEGIN { exit !(f > 0.9 && n > 0.03) }'
}
band_gone() {
  e2e_shot "$E2E_TMP/$1.png"
  awk -v f="$(e2e_colour_share "$E2E_TMP/$1.png" "$(frame_line)" "$amber")" \
      -v n="$(e2e_colour_share "$E2E_TMP/$1.png" "$(name_area)" "$amber")" 'BEGIN { exit !(f < 0.05 && n < 0.005) }'
}
band_gone before || fail "a name band before the game has started"
e2e_click "$play" 32 77       # Play
e2e_wait_until "the name band while the level waits" band_shown waiting
# It stays while nothing is pressed.
sleep 1
band_shown still || fail "the name band went away before the first move"
xdotool key Right             # the first move
e2e_wait_until "the name band to go after the first move" band_gone moved
sleep 0.5
band_gone later || fail "the name band came back"
echo "names.sh: passed"

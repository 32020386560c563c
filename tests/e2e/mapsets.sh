#!/usr/bin/env bash
# The real program under Xvfb: a map set created from the Extras menu (typed
# into the map set dialog, Enter, Select) becomes the game's set and its name
# shows in the play window at once; a set of three levels copied into
# "Level Maps" is chosen with a double click; in the organizer level 1 is
# selected and moved onto level 3 with a right click; Done; the new order is
# found in the set file with `cavewright-levels dump`.
# Usage: mapsets.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

levels_tool="$(cd "$1/.." && pwd)/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no cavewright-levels beside the program folder"
maps="$E2E_PROGRAM/Level Maps"
amber='rgb(247,179,38)'

# Only our own sets in the folder: whatever sets ship, the list is known.
rm -f "$maps"/*.lms
{
  for n in 1 2 3; do
    echo "level 1"
    echo "reserved 0${n}000000000000000000000000000000"
    # A ladder in column n * 5, so the three thumbnails differ.
    for r in $(seq 0 13); do
      line=""
      for c in $(seq 0 27); do
        if [ "$c" = $((n * 5)) ]; then line+="H"; else line+="."; fi
      done
      echo "$line"
    done
    printf "..C%25s\n" "" | tr " " "."
    printf "%28s\n" "" | tr " " "="
  done
} >"$E2E_TMP/shuffle.txt"
"$levels_tool" build "$E2E_TMP/shuffle.txt" -o "$maps/Shuffle.lms" || fail "cannot build the fixture set"

e2e_start_display
e2e_open_play_window
sleep 1

# Width of the amber map set caption at (410, 32) of the play window.
caption_width() {
  e2e_geometry "$play"
  e2e_shot "$E2E_TMP/$1.png"
  local box
  box="$(e2e_colour_box "$E2E_TMP/$1.png" "225x14+$((WX + 410))+$((WY + 32))" "$amber")"
  echo "${box%%x*}"
}
before="$(caption_width start)"

open_map_set_dialog() {
  e2e_click "$play" 32 377                   # Extras
  sleep 0.5
  e2e_click "$play" $((160 + 157)) $((137 + 72))  # Level Map Set
  sleep 0.5
}

# ---- a new set, typed, Enter, Select ------------------------------------------------------
open_map_set_dialog
xdotool type --delay 40 "Deep Deep Caves"
xdotool key Return
e2e_wait_until "the new set file" test -f "$maps/Deep Deep Caves.lms"
[ "$(stat -c %s "$maps/Deep Deep Caves.lms")" = 0 ] || fail "the new set is not empty"
e2e_shot "$E2E_TMP/dialog.png"
e2e_click "$play" $((220 + 27)) $((120 + 207))  # Select
wider() { [ "$(caption_width chosen)" -gt $((before + 30)) ]; }
e2e_wait_until "the play window to show \"Deep Deep Caves\" (caption width was $before)" wider
chosen="$(caption_width chosen)"

# ---- the copied set, by a double click on its entry -----------------------------------------
open_map_set_dialog
e2e_geometry "$play"
xdotool mousemove $((WX + 260)) $((WY + 120 + 84 + 16 + 8))   # the second entry: Shuffle
sleep 0.2
xdotool click --repeat 2 --delay 80 1
narrower() { [ "$(caption_width shuffle)" -lt "$chosen" ]; }
e2e_wait_until "the play window to show \"Shuffle\"" narrower

# ---- the organizer: select level 1, right click level 3, Done --------------------------------
e2e_click "$play" 32 377
sleep 0.5
e2e_click "$play" $((160 + 277)) $((137 + 72))  # Organize Levels
sleep 1
e2e_click "$play" $((176 + 70)) $((50 + 40))     # level 1
e2e_geometry "$play"
xdotool mousemove $((WX + 468 + 70)) $((WY + 50 + 40))  # level 3
sleep 0.2
xdotool click 3
sleep 0.5
e2e_shot "$E2E_TMP/organizer.png"
e2e_click "$play" 37 447                          # Done

order() { "$levels_tool" dump "$maps/Shuffle.lms" | sed -n 's/^reserved 0\([0-9]\).*/\1/p' | tr -d '\n'; }
moved() { [ "$(order)" = 231 ]; }
e2e_wait_until "the set's order to become 231 after the move" moved

echo "mapsets.sh: a set created and chosen, another chosen, a level moved and saved"

#!/usr/bin/env bash
# The real program under Xvfb: a new map set "Mine" made and chosen from the
# Extras menu; the designer opened on its blank level 001; a level drawn with
# the mouse (floor along the bottom, a ladder to the top, a chest, a guard,
# the Cavewright) and saved; Play starts it in the play window; the designer
# opened again comes back to level 001; `cavewright-levels dump` finds the
# level in the file; a second Cavewright is refused with the check report and
# the file keeps what it held; Ctrl+Z takes the second Cavewright away again.
# Usage: designer.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

levels_tool="$(dirname "$1")/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no cavewright-levels beside the program folder ($levels_tool)"
set_file="$E2E_PROGRAM/Level Maps/Mine.lms"
amber='rgb(247,179,38)'
overalls='rgb(60,110,220)'   # only the hero wears blue

# Pixels that differ between a rect of the screen (relative to the play
# window) and the same rect of an asset picture at (ax, ay).
region_diff() {
  local x="$1" y="$2" w="$3" h="$4" asset="$5" ax="$6" ay="$7"
  convert "$E2E_TMP/shot.png" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage "$E2E_TMP/a.png"
  convert "$E2E_PROGRAM/Assets/$asset" -alpha off -crop "${w}x${h}+${ax}+${ay}" +repage "$E2E_TMP/b.png"
  compare -metric AE -fuzz 5% "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}
region_like() {
  e2e_shot "$E2E_TMP/shot.png"
  [ "$(region_diff "$@")" -le "$8" ]
}
region_unlike() { ! region_like "$@"; }

# Drags with the left button from (x0, y0) to (x1, y1) in the play window, in steps.
drag() {
  local x0="$1" y0="$2" x1="$3" y1="$4" steps=8 i
  xdotool mousemove "$((WX + x0))" "$((WY + y0))"
  sleep 0.1
  xdotool mousedown 1
  for i in $(seq 1 $steps); do
    xdotool mousemove "$((WX + x0 + (x1 - x0) * i / steps))" "$((WY + y0 + (y1 - y0) * i / steps))"
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.2
}
# Picks tool k (0 arrow .. 10 Cavewright) and clicks cell (row, col).
tool() { e2e_click "$play" $((80 + 30 * $1 + 10)) 451; }
cell() { e2e_click "$play" $((70 + 20 * $2 + 10)) $((68 + 22 * $1 + 11)); }
# The button column above Done (the designer opens with Done lit).
designer_open() { region_like 0 60 60 350 Designer.png 0 60 150; }
designer_closed() { region_unlike 0 60 60 350 Designer.png 0 60 150; }

e2e_start_display
e2e_open_play_window
sleep 1

# ---- a new map set, chosen for play --------------------------------------------------------------
e2e_click "$play" 32 377                        # Extras, at (160, 137)
e2e_wait_until "the Extras menu" region_like 160 137 320 120 Extras.png 0 0 300
e2e_click "$play" $((160 + 157)) $((137 + 72))  # Level Map Set: the dialog at (220, 120)
e2e_wait_until "the map set dialog" region_like 220 120 200 30 SelectMS.png 0 0 100
xdotool type --delay 50 "Mine"
e2e_click "$play" $((220 + 171)) $((120 + 49))  # New map set
[ -f "$set_file" ] || fail "no file for the new set Mine"
e2e_click "$play" $((220 + 27)) $((120 + 207))  # Select
sleep 1

# ---- the designer on the new set's blank level 001 -----------------------------------------------
e2e_click "$play" 32 377
e2e_wait_until "the Extras menu" region_like 160 137 320 120 Extras.png 0 0 300
e2e_click "$play" $((160 + 217)) $((137 + 72))  # Design Levels
e2e_wait_until "the designer" designer_open
e2e_shot "$E2E_TMP/designer-blank.png"
share="$(e2e_colour_share "$E2E_TMP/designer-blank.png" "560x352+$((WX + 70))+$((WY + 68))" 'rgb(0,0,0)')"
awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' || fail "the new level's grid is not empty"

# ---- draw a level with the mouse -----------------------------------------------------------------
tool 3; drag 75 $((68 + 15 * 22 + 11)) 625 $((68 + 15 * 22 + 11))   # stone floor along row 15
tool 4; drag $((70 + 5 * 20 + 10)) 75 $((70 + 5 * 20 + 10)) $((68 + 14 * 22 + 11))  # ladder, column 5, rows 0..14
tool 8; cell 14 10                                                   # a chest
tool 9; cell 14 20                                                   # a guard
tool 10; cell 14 2                                                   # the Cavewright
tool 0
e2e_shot "$E2E_TMP/designer-drawn.png"

# ---- Ctrl+S saves; the notice shows and goes ---------------------------------------------------------
xdotool mousemove "$((WX + 300))" "$((WY + 30))"
xdotool key ctrl+s
saved() { [ "$("$levels_tool" dump "$set_file" 2>/dev/null | grep -c '^level')" = 1 ]; }
e2e_wait_until "the level in the file" saved
"$levels_tool" dump "$set_file" >"$E2E_TMP/dump1.txt" || fail "cavewright-levels dump failed"
expected_rows() {
  local r
  for r in $(seq 0 15); do
    if [ "$r" = 15 ]; then printf '%s\n' "============================"
    elif [ "$r" = 14 ]; then printf '%s\n' "..C..H....\$.........G......."
    else printf '%s\n' ".....H......................"
    fi
  done
}
expected_rows >"$E2E_TMP/expected.txt"
grep -v '^level\|^reserved\|^;\|^$' "$E2E_TMP/dump1.txt" >"$E2E_TMP/rows1.txt"
diff "$E2E_TMP/expected.txt" "$E2E_TMP/rows1.txt" >&2 || fail "the level in the file is not the level drawn"
grep -qx 'level 0' "$E2E_TMP/dump1.txt" || fail "the saved level is not NOT TESTED"
sleep 2.5                      # the notice closes itself

# ---- Play: the designer closes and the level starts in the play window -------------------------------
e2e_click "$play" 32 377       # Play (button 6 at y 360)
e2e_wait_until "the designer to close" designer_closed
row14="560x22+$((WX + 71))+$((WY + 68 + 14 * 22))"
hero_box() {
  e2e_shot "$E2E_TMP/$1.png"
  e2e_colour_box "$E2E_TMP/$1.png" "$row14" "$overalls"
}
box=""
hero_shown() {
  box="$(hero_box play)"
  ! e2e_box_empty "$box"
}
e2e_wait_until "the Cavewright on row 14 of the played level" hero_shown
hx="${box#*+}"; hx="${hx%%+*}"
[ "$hx" -ge 38 ] && [ "$hx" -le 60 ] || fail "the hero starts at x $hx of the playfield, not in column 2 ($box)"
stone="$(e2e_colour_share "$E2E_TMP/play.png" "560x22+$((WX + 71))+$((WY + 68 + 15 * 22))" 'rgb(0,0,0)')"
awk -v s="$stone" 'BEGIN { exit !(s < 0.5) }' || fail "no floor along the bottom of the played level"
e2e_click "$play" 32 197       # End: the test game is over (a click, not a chord whose modifier may be let go first)
sleep 1

# ---- the designer again: back on level 001 of Mine -----------------------------------------------------
e2e_click "$play" 32 377
e2e_wait_until "the Extras menu" region_like 160 137 320 120 Extras.png 0 0 300
e2e_click "$play" $((160 + 217)) $((137 + 72))
e2e_wait_until "the designer again" designer_open
e2e_shot "$E2E_TMP/designer-again.png"
e2e_same_rect "$E2E_TMP/designer-drawn.png" "$E2E_TMP/designer-again.png" "560x352+$((WX + 70))+$((WY + 68))" ||
  fail "the designer did not come back to the level played"

# ---- a second Cavewright: the report, and the file keeps its level ---------------------------------------
cp "$set_file" "$E2E_TMP/before.lms"
tool 10; cell 14 25
tool 0
xdotool mousemove "$((WX + 300))" "$((WY + 30))"
xdotool key ctrl+s
# The report, 400 x 196 at (120, 142): its frame as in the picture, and
# maroon text on the amber box.
e2e_wait_until "the check report" region_like 120 142 400 30 SaveChanges.png 0 0 100
e2e_shot "$E2E_TMP/report.png"
maroon="$(e2e_colour_box "$E2E_TMP/report.png" "385x100+$((WX + 127))+$((WY + 178))" 'rgb(128,0,0)')"
e2e_box_empty "$maroon" && fail "the report shows no text"
e2e_click "$play" $((120 + 373)) $((142 + 161))  # Done
e2e_wait_until "the report to close" designer_open
cmp -s "$set_file" "$E2E_TMP/before.lms" || fail "the refused level changed the file"

# Ctrl+Z takes the second Cavewright away: the grid is the saved level again.
xdotool key ctrl+z
sleep 0.5
e2e_shot "$E2E_TMP/undone.png"
e2e_same_rect "$E2E_TMP/designer-drawn.png" "$E2E_TMP/undone.png" "560x352+$((WX + 70))+$((WY + 68))" ||
  fail "Ctrl+Z did not take the second Cavewright away"

# ---- Done closes the designer (nothing left to save), Quit, Exit --------------------------------------------
e2e_click "$play" 32 437
e2e_wait_until "the designer to close after Done" designer_closed
cmp -s "$set_file" "$E2E_TMP/before.lms" || fail "Done changed the file"
# The file, dumped at the end: one level, the one drawn, still NOT TESTED.
"$levels_tool" dump "$set_file" >"$E2E_TMP/dump2.txt" || fail "cavewright-levels dump failed at the end"
[ "$(grep -c '^level' "$E2E_TMP/dump2.txt")" = 1 ] || fail "the set does not hold exactly one level at the end"
grep -v '^level\|^reserved\|^;\|^$' "$E2E_TMP/dump2.txt" | diff "$E2E_TMP/expected.txt" - >&2 ||
  fail "the level in the file at the end is not the level drawn"
e2e_click "$play" 32 437       # Quit
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 37 257      # Exit
e2e_wait_exit
[ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP"/*.png "$E2E_KEEP"/
echo "designer.sh: passed"

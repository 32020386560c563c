#!/usr/bin/env bash
# The real program under Xvfb: the start screen's Play opens the play window
# captioned "Cavewright" with the frame picture and the map set name; a game
# started with the Play button; the hero moved with the arrow keys (seen in
# screenshots); paused with Esc; the window dragged; sound toggled with Ctrl+S
# (the options file changes on disk); the game ended and the program left.
# Usage: play.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

amber='rgb(247,179,38)'
overalls='rgb(60,110,220)'   # only the hero wears blue

e2e_start_display
e2e_start_game
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 92 117     # Windowed
e2e_click "$intro" 37 197     # Play

play="$(e2e_wait_window "Cavewright")"
e2e_geometry "$play"
[ "$WW" = 640 ] && [ "$WH" = 480 ] || fail "the play window is ${WW}x${WH}, not 640x480"
sleep 1
e2e_shot "$E2E_TMP/frame.png"
# "Level Map Set : Cavewright" in amber at (410, 32); black playfield.
share="$(e2e_colour_share "$E2E_TMP/frame.png" "180x14+$((WX + 410))+$((WY + 32))" "$amber")"
awk -v s="$share" 'BEGIN { exit !(s > 0.08) }' || fail "no map set caption at (410, 32) (amber share $share)"
share="$(e2e_colour_share "$E2E_TMP/frame.png" "500x300+$((WX + 100))+$((WY + 100))" 'rgb(0,0,0)')"
awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' || fail "the playfield is not empty before a game"

# ---- a game: Play button, wait for the iris to open ---------------------------------------
e2e_click "$play" 32 77
sleep 4
row14="560x22+$((WX + 71))+$((WY + 68 + 14 * 22))"
xdotool key Right             # the first move starts the level
sleep 0.5
e2e_shot "$E2E_TMP/moved1.png"
box1="$(e2e_colour_box "$E2E_TMP/moved1.png" "$row14" "$overalls")"
[ "$box1" != "0x0+0+0" ] || fail "no hero on row 14 after the first move"
sleep 1.5                      # the request stands: he keeps running right
e2e_shot "$E2E_TMP/moved2.png"
box2="$(e2e_colour_box "$E2E_TMP/moved2.png" "$row14" "$overalls")"
x1="${box1#*+}"; x1="${x1%%+*}"
x2="${box2#*+}"; x2="${x2%%+*}"
[ "$box2" != "0x0+0+0" ] && [ "$x2" -gt "$x1" ] || fail "the hero did not run right ($box1 -> $box2)"

# ---- Esc pauses: nothing moves between two screenshots -------------------------------------
xdotool key Escape
sleep 0.5
e2e_shot "$E2E_TMP/paused1.png"
sleep 1
e2e_shot "$E2E_TMP/paused2.png"
field="560x352+$((WX + 71))+$((WY + 68))"
e2e_same_rect "$E2E_TMP/paused1.png" "$E2E_TMP/paused2.png" "$field" || fail "the playfield changed while paused"
xdotool key Escape             # resume
sleep 1
e2e_shot "$E2E_TMP/resumed.png"
e2e_same_rect "$E2E_TMP/paused2.png" "$E2E_TMP/resumed.png" "$field" && fail "the game did not resume after Esc"

# ---- dragging the borderless window --------------------------------------------------------
e2e_geometry "$play"
x0=$WX y0=$WY
xdotool mousemove "$((x0 + 300))" "$((y0 + 20))"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove "$((x0 + 300 + step * 10))" "$((y0 + 20 + step * 8))"
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
e2e_geometry "$play"
[ "$WX" = "$((x0 + 50))" ] && [ "$WY" = "$((y0 + 40))" ] ||
  fail "the window moved to ($WX, $WY), expected ($((x0 + 50)), $((y0 + 40)))"

# ---- Ctrl+S switches sound effects off, written to the options file ---------------------------
opt="$E2E_PROGRAM/Cavewright.opt"
[ "$(od -An -tu1 -j1 -N1 "$opt" | tr -d ' ')" = 1 ] || fail "sound is not on in a fresh options file"
xdotool key ctrl+s
sleep 0.5
[ "$(od -An -tu1 -j1 -N1 "$opt" | tr -d ' ')" = 0 ] || fail "Ctrl+S did not switch sound off in the options file"

# ---- end the game, Quit, Exit -------------------------------------------------------------------
xdotool key ctrl+r
sleep 0.5
e2e_click "$play" 32 437       # Quit
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 37 257      # Exit
e2e_wait_exit
echo "play.sh: passed"

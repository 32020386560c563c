#!/usr/bin/env bash
# The real program under Xvfb: the start screen's Play opens the play window
# captioned "Cavewright" with the frame picture and the map set name; a game
# started with the Play button; the hero moved with the arrow keys (seen in
# screenshots); paused with Esc; the window dragged; sound toggled with Ctrl+S
# (the options file changes on disk); the game ended (its name given to the
# high-score table) and the program left.
# Usage: play.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

amber='rgb(247,179,38)'
overalls='rgb(60,110,220)'   # only the hero wears blue

e2e_start_display
e2e_open_play_window
[ "$WW" = 640 ] && [ "$WH" = 480 ] || fail "the play window is ${WW}x${WH}, not 640x480"
sleep 1
e2e_shot "$E2E_TMP/frame.png"
# "Level Map Set : Cavewright" in amber at (410, 32); black playfield.
share="$(e2e_colour_share "$E2E_TMP/frame.png" "180x14+$((WX + 410))+$((WY + 32))" "$amber")"
awk -v s="$share" 'BEGIN { exit !(s > 0.08) }' || fail "no map set caption at (410, 32) (amber share $share)"
share="$(e2e_colour_share "$E2E_TMP/frame.png" "500x300+$((WX + 100))+$((WY + 100))" 'rgb(0,0,0)')"
awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' || fail "the playfield is not empty before a game"

# ---- a game: Play button; the hero appears (blinking) once the iris has opened ---------------
row14="560x22+$((WX + 71))+$((WY + 68 + 14 * 22))"
field="560x352+$((WX + 71))+$((WY + 68))"
hero_box() {
  e2e_shot "$E2E_TMP/$1.png"
  e2e_colour_box "$E2E_TMP/$1.png" "$row14" "$overalls"
}
hero_x() { local b="${1#*+}"; echo "${b%%+*}"; }
hero_shown() { ! e2e_box_empty "$(hero_box ready)"; }
hero_hidden() { e2e_box_empty "$(hero_box ready)"; }
e2e_click "$play" 32 77
# While the iris opens, the start tile shows the hero's picture; once the
# level is ready he blinks, so seeing him gone again means it is ready.
e2e_wait_until "the hero's start on row 14" hero_shown
e2e_wait_until "the hero to blink (the level is ready)" hero_hidden

xdotool key Right             # the first move starts the level
sleep 0.5
box1="$(hero_box moved1)"
e2e_box_empty "$box1" && fail "no hero on row 14 after the first move"
x1="$(hero_x "$box1")"
ran_right() {                  # the request stands: he keeps running right
  local b
  b="$(hero_box moved2)"
  ! e2e_box_empty "$b" && [ "$(hero_x "$b")" -ge "$((x1 + 20))" ]
}
e2e_wait_until "the hero to run right from x $x1" ran_right

# ---- Esc pauses: nothing moves between two screenshots -------------------------------------
xdotool key Escape
still() {
  e2e_shot "$E2E_TMP/paused1.png"
  sleep 1
  e2e_shot "$E2E_TMP/paused2.png"
  e2e_same_rect "$E2E_TMP/paused1.png" "$E2E_TMP/paused2.png" "$field"
}
e2e_wait_until "the playfield to stand still for a second after Esc (paused)" still
xdotool key Escape             # resume
moving_again() {
  e2e_shot "$E2E_TMP/resumed.png"
  ! e2e_same_rect "$E2E_TMP/paused2.png" "$E2E_TMP/resumed.png" "$field"
}
e2e_wait_until "the game to resume after Esc" moving_again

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
dragged() {
  e2e_geometry "$play"
  [ "$WX" = "$((x0 + 50))" ] && [ "$WY" = "$((y0 + 40))" ]
}
e2e_wait_until "the window to move to ($((x0 + 50)), $((y0 + 40))) from ($x0, $y0)" dragged

# ---- Ctrl+S switches sound effects off, written to the options file ---------------------------
opt="$E2E_PROGRAM/Cavewright.opt"
[ "$(od -An -tu1 -j1 -N1 "$opt" | tr -d ' ')" = 1 ] || fail "sound is not on in a fresh options file"
sound_byte() { od -An -tu1 -j1 -N1 "$opt" | tr -d ' '; }
sound_off() { [ "$(sound_byte)" = 0 ]; }
xdotool key ctrl+s
e2e_wait_until "Ctrl+S to switch sound off in the options file" sound_off

# ---- end the game, Quit, Exit -------------------------------------------------------------------
xdotool key ctrl+r
sleep 0.5
# The first game of the set makes the high-score table: Enter takes the
# name offered, and Enter again closes the table.
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
e2e_click "$play" 32 437       # Quit
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 37 257      # Exit
e2e_wait_exit
echo "play.sh: passed"

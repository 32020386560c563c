#!/usr/bin/env bash
# The whole way through by keyboard, the mouse never moved: Enter on the start
# screen opens the play window; F10 opens Extras and Esc closes it; F1 opens
# the help and Esc closes it; the arrows and Enter in Extras reach High
# Scores; the arrows and Enter in Extras open the designer, the arrows and Enter its
# Load/Edit, and in the level picker the arrows and Enter load a level.
# Usage: keys.sh <program folder> <source folder>
set -euo pipefail
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "keys.sh: $tool is not installed"; exit 1; }
done
source "$(dirname "$0")/lib/x11.sh" "${1:?program folder}"
assets="$E2E_PROGRAM/Assets"

e2e_start_display
# The pointer is parked in a corner of the screen, away from every window,
# and stays there: nothing below moves it.
xdotool mousemove 1020 760

# Pixels that differ between a w x h region of the play window (at x, y in
# it) and the same region of an asset picture at (ax, ay).
key() {
  xdotool key --window "$1" "$2"
  sleep 0.25
}
playfield_shown() { region_like 80 60 480 360 Original.png 80 60 50; }
extras_shown() { region_like 160 137 320 40 Extras.png 0 0 100; }
extras_gone() { region_unlike 160 137 320 40 Extras.png 0 0 100; }
help_shown() { region_like 80 60 480 56 HelpStrip.png 0 0 200; }
# The high-score table, 430 x 410, centred: at (105, 35).
scores_shown() { region_like 105 35 430 40 HighScores.png 0 0 200; }
designer_shown() { region_like 380 4 250 50 Designer.png 380 4 100; }
picker_shown() { region_like 0 0 640 40 SelectLevel.png 0 0 400; }
picker_gone() { region_unlike 0 0 640 40 SelectLevel.png 0 0 400; }

# ---- the start screen: Enter plays ----------------------------------------------------
e2e_start_game
intro="$(e2e_wait_window "Intro Screen")"
xdotool windowactivate --sync "$intro" 2>/dev/null || true
key "$intro" Return
play="$(e2e_wait_window "Cavewright")"
e2e_geometry "$play"
[ "$WW" = 640 ] && [ "$WH" = 480 ] || fail "the play window is ${WW}x${WH}"
e2e_wait_until "the empty playfield" playfield_shown

# ---- F10: Extras, Esc closes it ----------------------------------------------------------
key "$play" F10
e2e_wait_until "the Extras menu after F10" extras_shown
key "$play" Escape
e2e_wait_until "the Extras menu to close" extras_gone
e2e_wait_until "the playfield after Extras" playfield_shown

# ---- F1: help, Esc closes it -------------------------------------------------------------
key "$play" F1
e2e_wait_until "the help after F1" help_shown
key "$play" Escape
e2e_wait_until "the playfield after the help" playfield_shown

# ---- Extras by arrows: High Scores (button 7: the menu opens with Close
# lit, Right goes on to High Scores) ----------------------------------------------------
key "$play" F10
e2e_wait_until "the Extras menu" extras_shown
key "$play" Right
key "$play" Return
e2e_wait_until "the high-score table" scores_shown
key "$play" Escape
e2e_wait_until "the Extras menu under the table" extras_shown
key "$play" Escape
e2e_wait_until "the playfield after the table" playfield_shown

# ---- the designer and its level picker ---------------------------------------------------
# Design Levels is button 4: Up from Close lights Resume Game, three
# Rights reach it.
key "$play" F10
e2e_wait_until "the Extras menu" extras_shown
key "$play" Up
for _ in 1 2 3; do key "$play" Right; done
key "$play" Return
e2e_wait_until "the designer" designer_shown
e2e_shot "$E2E_TMP/level1.png"
# The designer opens with Done lit; Up goes on to Play, Save, Copy and
# Load/Edit; Enter opens the picker.
for _ in 1 2 3 4; do key "$play" Up; done
key "$play" Return
e2e_wait_until "the level picker" picker_shown
# Right selects level 1, Right again level 2; Enter loads it.
key "$play" Right
key "$play" Right
key "$play" Return
e2e_wait_until "the picker to close" picker_gone
e2e_wait_until "the designer after the picker" designer_shown
e2e_shot "$E2E_TMP/level2.png"
grid="560x330+$((WX + 70))+$((WY + 68))"
e2e_same_rect "$E2E_TMP/level1.png" "$E2E_TMP/level2.png" "$grid" && fail "the grid still shows the first level"

# ---- a set of our own by keyboard, and painting on its grid -----------------------------
# Load/Edit is still lit: Up twice reaches Select Map Set. In the map set
# dialog the name box has the keyboard: a name and Enter make the set, Tab
# leads into the list (the new set selected there) and Enter selects it.
key "$play" Up
key "$play" Up
key "$play" Return
sleep 0.5
xdotool type --delay 60 "Mine"
key "$play" Return
key "$play" Tab
key "$play" Return
e2e_wait_until "the designer on the new set" designer_shown
[ -f "$E2E_PROGRAM/Level Maps/Mine.lms" ] || fail "no set file Mine.lms"
# Tab: the grid. 3 is the ladder; Space held while Right moves the cell
# cursor twice paints three cells of the top row.
key "$play" Tab
key "$play" 3
xdotool keydown space
sleep 0.2
key "$play" Right
key "$play" Right
xdotool keyup space
sleep 0.3
ladder_at() { region_like $((70 + 20 * $1)) 68 20 22 Ladder.png 0 0 10; }
e2e_wait_until "a ladder in the first cell" ladder_at 0
ladder_at 1 || fail "no ladder in the second cell of the stroke"
ladder_at 3 && fail "a ladder past the end of the stroke"

echo "keys.sh: Enter, F10, F1, Extras' arrows to High Scores, the picker's arrows and the designer's cell cursor all behaved"

#!/usr/bin/env bash
# A whole session by keyboard alone, the pointer parked in a corner and never
# clicked: Enter on the start screen (Play is lit) opens the play window; F2
# starts a game; Esc pauses it ("PAUSED" shows) and Esc resumes it; F10 and the arrows open
# Define Keys, where Ctrl+B (its Ctrl let go first, as xdotool does) binds
# Move LEFT, Tab lights Done and Enter goes back to the game; F1 opens the
# help, Right turns it to its third page, Esc closes it; Ctrl+R ends the game
# (Enter takes the name offered for the high-score table, Enter closes the
# table); Ctrl+Q goes back to the start screen; Down and Enter there exit.
# Usage: keyboard.sh <program folder> <source folder>
set -euo pipefail
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "keyboard.sh: $tool is not installed"; exit 1; }
done
source "$(dirname "$0")/lib/x11.sh" "${1:?program folder}"
assets="$E2E_PROGRAM/Assets"
opt="$E2E_PROGRAM/Cavewright.opt"
overalls='rgb(60,110,220)'     # only the hero wears blue
active_tab='rgb(205,95,20)'    # the face of the help's open tab

e2e_start_display
xdotool mousemove 1020 760     # a corner, away from every window; never moved again

# Pixels that differ between a w x h region of the play window (at x, y in
# it) and the same region of an asset picture at (ax, ay).
key() {
  xdotool key --window "$1" "$2"
  sleep 0.25
}

# Dialogs are centred over the play window.
keys_x=$(((640 - 250) / 2)) keys_y=$(((480 - 390) / 2))
help_x=$(((640 - 480) / 2)) help_y=$(((480 - 360) / 2))
newhs_x=$(((640 - 277) / 2)) newhs_y=$(((480 - 211) / 2))
table_x=$(((640 - 430) / 2)) table_y=$(((480 - 410) / 2))
playfield_empty() { region_like 80 60 480 360 Original.png 80 60 50; }
extras_shown() { region_like 160 137 320 40 Extras.png 0 0 100; }
extras_gone() { region_unlike 160 137 320 40 Extras.png 0 0 100; }
keys_shown() { region_like "$keys_x" "$keys_y" 250 30 DefineKeys.png 0 0 100; }
keys_gone() { region_unlike "$keys_x" "$keys_y" 250 30 DefineKeys.png 0 0 100; }
help_shown() { region_like "$help_x" "$help_y" 480 56 HelpStrip.png 0 0 200; }
help_gone() { region_unlike "$help_x" "$help_y" 480 56 HelpStrip.png 0 0 200; }
scores_shown() { region_like "$table_x" "$table_y" 430 40 HighScores.png 0 0 200; }
scores_gone() { region_unlike "$table_x" "$table_y" 430 40 HighScores.png 0 0 200; }
# The new-score dialog's frame is panel brown over the black playfield.
newhs_shown() {
  e2e_shot "$E2E_TMP/probe.png"
  local s
  s="$(e2e_colour_share "$E2E_TMP/probe.png" "40x22+$((WX + newhs_x + 15))+$((WY + newhs_y + 152))" 'rgb(175,70,7)')"
  awk -v s="$s" 'BEGIN { exit !(s > 0.9) }'
}
lives_are() {
  e2e_shot "$E2E_TMP/digits.png"
  e2e_digits_are "$E2E_TMP/digits.png" "$1" 380
}
# Where the hero is on row 14, where the first level starts him and he runs
# ("WxH+X+Y"; 0x0 when not drawn).
hero_box() {
  e2e_shot "$E2E_TMP/hero.png"
  e2e_colour_box "$E2E_TMP/hero.png" "560x22+$((WX + 71))+$((WY + 68 + 14 * 22))" "$overalls"
}
hero_shown() { ! e2e_box_empty "$(hero_box)"; }
hero_hidden() { e2e_box_empty "$(hero_box)"; }
hero_moved_from() { local b; b="$(hero_box)"; ! e2e_box_empty "$b" && [ "$b" != "$1" ]; }
# Left edge of the open tab in the help's row of tabs: the solid area of its
# colour (the erosion drops the odd pixel of the captions' edges).
open_tab_x() {
  local b
  e2e_shot "$E2E_TMP/tabs.png"
  b="$(convert "$E2E_TMP/tabs.png" -crop "480x22+$((WX + help_x))+$((WY + help_y + 56))" +repage \
    -fill black -opaque white -fuzz 3% -fill white -opaque "$active_tab" -fill black +opaque white \
    -morphology Erode Square:2 -format '%@' info: 2>/dev/null)"
  e2e_box_empty "$b" && { echo -1; return; }
  b="${b#*+}"
  echo "${b%%+*}"
}

# ---- the start screen: Play is lit, Enter plays -------------------------------------------
e2e_start_game
intro="$(e2e_wait_window "Intro Screen")"
xdotool windowactivate --sync "$intro" 2>/dev/null || true
key "$intro" Return
play="$(e2e_wait_window "Cavewright")"
e2e_geometry "$play"
[ "$WW" = 640 ] && [ "$WH" = 480 ] || fail "the play window is ${WW}x${WH}"
e2e_wait_until "the empty playfield" playfield_empty

# ---- F2: a new game, up to its level waiting for the first move -----------------------------
key "$play" F2
e2e_wait_until "five lives after F2" lives_are 005
e2e_wait_until "the hero at his start" hero_shown
e2e_wait_until "the hero to blink (the level is ready)" hero_hidden
e2e_wait_until "the hero to blink back" hero_shown

# ---- Esc pauses a running game and Esc resumes it --------------------------------------------
# Right starts the level with the hero running right; Esc stops the game, not him.
# (Were the pause not taken, he would run on to the wall and stop there, and
# the resume below would find him standing.)
key "$play" Right
key "$play" Escape
stands_still() { local b; b="$(hero_box)"; sleep 0.4; [ "$(hero_box)" = "$b" ]; }
e2e_wait_until "the paused game to stand still" stands_still
paused_at="$(hero_box)"
sleep 1
[ "$(hero_box)" = "$paused_at" ] || fail "the hero went on running in a paused game"
# The paused game says so: "PAUSED" in amber in the middle of the playfield.
paused_shown() {
  e2e_shot "$E2E_TMP/paused.png"
  awk -v s="$(e2e_colour_share "$E2E_TMP/paused.png" "200x60+$((WX + 71 + 180))+$((WY + 68 + 146))" 'rgb(247,179,38)')" \
    'BEGIN { exit !(s > 0.05) }'
}
e2e_wait_until "PAUSED over the paused game" paused_shown
key "$play" Escape
e2e_wait_until "the hero to run on after the pause" hero_moved_from "$paused_at"
paused_gone() { ! paused_shown; }
e2e_wait_until "PAUSED to go with the pause" paused_gone
key "$play" space                 # an unbound key stops him

# ---- F10, Define Keys: Ctrl+B for Move LEFT, Tab to Done, Enter ------------------------------
# Extras opens with Close lit; Right four times reaches Define Keys.
key "$play" F10
e2e_wait_until "the Extras menu after F10" extras_shown
for _ in 1 2 3 4; do key "$play" Right; done
key "$play" Return
e2e_wait_until "Define Keys" keys_shown
key "$play" ctrl+b
ctrl_b() { [ "$(od -An -tu1 -j10 -N4 "$opt" | tr -s ' ')" = " 4 0 66 0" ]; }
e2e_wait_until "Move LEFT bound to Ctrl+B in the options file" ctrl_b
key "$play" Tab
key "$play" Return
e2e_wait_until "Define Keys to close" keys_gone
extras_gone || fail "the Extras menu stayed after Define Keys"

# ---- F1: the help; Right twice to its third page; Esc --------------------------------------
key "$play" F1
e2e_wait_until "the help after F1" help_shown
tab1="$(open_tab_x)"
key "$play" Right
tab2="$(open_tab_x)"
key "$play" Right
tab3="$(open_tab_x)"
[ "$tab1" -ge 0 ] && [ "$tab2" -gt "$tab1" ] && [ "$tab3" -gt "$tab2" ] ||
  fail "Right did not turn the help to its second and third pages (open tab at $tab1, $tab2, $tab3)"
key "$play" Escape
e2e_wait_until "the help to close" help_gone

# ---- Ctrl+R ends the game; the name and the table by Enter ---------------------------------
key "$play" ctrl+r
e2e_wait_until "the new-score dialog after Ctrl+R" newhs_shown
key "$play" Return
e2e_wait_until "the high-score table" scores_shown
key "$play" Return
e2e_wait_until "the table to close" scores_gone

# ---- Ctrl+Q: the start screen; Down to Exit, Enter ends the program -------------------------
key "$play" ctrl+q
intro="$(e2e_wait_window "Intro Screen")"
xdotool windowactivate --sync "$intro" 2>/dev/null || true
key "$intro" Down
# The window may be gone before the key's release reaches it.
xdotool key --window "$intro" Return 2>/dev/null || true
e2e_wait_exit

echo "keyboard.sh: the whole session went by keyboard, the pointer never used"

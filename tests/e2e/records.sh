#!/usr/bin/env bash
# The player's records with the real program under Xvfb: all five lives lost
# with Ctrl+A, a name typed in the new-score dialog, seen in the table and
# found in "High Scores/Cavewright.ten"; a game saved from the Extras menu,
# the program quit and started again, the game resumed; Move LEFT rebound to
# A in the define-keys dialog and the hero moved with it.
# Usage: records.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

brown='rgb(175,70,7)'
overalls='rgb(60,110,220)'   # only the hero wears blue
table="$E2E_PROGRAM/High Scores/Cavewright.ten"
saved="$E2E_PROGRAM/SavedGames.gam"
opt="$E2E_PROGRAM/Cavewright.opt"

# Dialogs are centred over the play window: left/top inside it.
newhs_x=$(((640 - 277) / 2)) newhs_y=$(((480 - 211) / 2))
table_x=$(((640 - 430) / 2)) table_y=$(((480 - 410) / 2))
extras_x=$(((640 - 320) / 2)) extras_y=$(((480 - 206) / 2))
keys_x=$(((640 - 250) / 2)) keys_y=$(((480 - 390) / 2))

# True when rect W x H at (x, y) of the play window is mostly panel brown
# (a dialog lies over the black playfield there).
brown_at() {
  e2e_shot "$E2E_TMP/probe.png"
  local s
  s="$(e2e_colour_share "$E2E_TMP/probe.png" "$3x$4+$((WX + $1))+$((WY + $2))" "$brown")"
  awk -v s="$s" 'BEGIN { exit !(s > 0.9) }'
}
newhs_shown() { brown_at $((newhs_x + 15)) $((newhs_y + 152)) 40 22; }
table_shown() { brown_at $((table_x + 150)) $((table_y + 385)) 200 12; }
no_dialog() { ! brown_at $((extras_x + 100)) $((extras_y + 100)) 40 10; }

row14() { echo "560x22+$((WX + 71))+$((WY + 68 + 14 * 22))"; }
hero_box() {
  e2e_shot "$E2E_TMP/$1.png"
  e2e_colour_box "$E2E_TMP/$1.png" "$(row14)" "$overalls"
}
hero_x() { local b="${1#*+}"; echo "${b%%+*}"; }
hero_shown() { ! e2e_box_empty "$(hero_box hero)"; }
hero_hidden() { e2e_box_empty "$(hero_box hero)"; }
wait_ready() {
  e2e_wait_until "the hero's start on row 14" hero_shown
  e2e_wait_until "the hero to blink (the level is ready)" hero_hidden
}
open_play_window() {
  e2e_open_play_window
  sleep 1
  e2e_geometry "$play"
}
quit_program() {
  intro="$(e2e_quit_to_start "$play")"
  e2e_click "$intro" 37 257     # Exit
  e2e_wait_exit
}

e2e_start_display
open_play_window

# ---- five lives lost with Ctrl+A: the new-score dialog asks a name -------------------------
e2e_click "$play" 32 77       # Play
wait_ready
for _ in $(seq 1 150); do
  newhs_shown && break
  xdotool key Right ctrl+a    # the move starts the level; Ctrl+A gives up the life
  sleep 0.4
done
newhs_shown || fail "no new-score dialog after five lives lost"
[ "$(head -c 8 "$table" | tail -c 7)" = "Unknown" ] || fail "the table does not hold the entry under \"Unknown\" while the name is asked"
xdotool type --delay 60 "Tester"
xdotool key BackSpace Home
xdotool type --delay 60 "A "
xdotool key End
xdotool type --delay 60 "s"
xdotool key Return
e2e_wait_until "the high-score table" table_shown
e2e_shot "$E2E_TMP/table.png"
# Row 1's name cell is filled: the new entry's row is marked, its name in
# maroon on the mark's colour.
share="$(e2e_colour_share "$E2E_TMP/table.png" "112x18+$((WX + table_x + 33))+$((WY + table_y + 97))" 'rgb(128,0,0)')"
awk -v s="$share" 'BEGIN { exit !(s > 0.04) }' || fail "no name in row 1 of the table (black share $share)"
name="$(head -c 21 "$table" | tail -c 20 | tr -d '\0')"
len="$(od -An -tu1 -N1 "$table" | tr -d ' ')"
[ "$(head -c $((len + 1)) "$table" | tail -c "$len")" = "A Testes" ] || fail "the table file holds \"$name\" (length $len), not \"A Testes\""
[ "$(stat -c %s "$table")" = 400 ] || fail "the table file is not 400 bytes"
xdotool key Return            # Done
e2e_wait_until "the table to close" no_dialog

# ---- a game saved from the Extras menu -------------------------------------------------------
e2e_click "$play" 32 77       # Play
wait_ready
e2e_click "$play" 32 377      # Extras
e2e_click "$play" $((extras_x + 97)) $((extras_y + 72))    # Save Game
sleep 0.5
xdotool type --delay 60 "Keeper"
xdotool key Return
stored() { [ -f "$saved" ] && [ "$(stat -c %s "$saved")" = 60 ]; }
e2e_wait_until "SavedGames.gam with one game" stored
[ "$(head -c 7 "$saved" | tail -c 6)" = "Keeper" ] || fail "the saved game is not named Keeper"
[ "$(od -An -tu1 -j52 -N1 "$saved" | tr -d ' ')" = 1 ] || fail "the saved game is not on level 1"
# Its notice closes itself after two seconds; the game ends half a second later.
e2e_wait_notice_over "the notice of the saved game"
quit_program

# ---- started again: the game resumed --------------------------------------------------------
open_play_window
e2e_click "$play" 32 377      # Extras
e2e_click "$play" $((extras_x + 37)) $((extras_y + 72))    # Resume Game
sleep 0.5
xdotool key Return            # the first game is selected
emptied() { [ "$(stat -c %s "$saved")" = 0 ]; }
e2e_wait_until "the resumed game to leave SavedGames.gam" emptied
wait_ready

# ---- Move LEFT rebound to A ----------------------------------------------------------------------
e2e_click "$play" 32 377      # Extras (pauses the game)
e2e_click "$play" $((extras_x + 277)) $((extras_y + 152))  # Define Keys
sleep 0.5
xdotool key a                 # row 1, Move LEFT, is selected
rebound() { [ "$(od -An -tu1 -j10 -N4 "$opt" | tr -s ' ')" = " 0 0 65 0" ]; }
e2e_wait_until "Move LEFT bound to A in the options file" rebound
e2e_click "$play" $((keys_x + 61)) $((keys_y + 353))       # Done: the menu closes too
e2e_wait_until "the dialogs to close" no_dialog
box0="$(hero_box before)"
for _ in 1 2 3 4 5 6 7 8; do
  e2e_box_empty "$box0" || break
  sleep 0.2
  box0="$(hero_box before)"
done
e2e_box_empty "$box0" && fail "no hero on row 14 before the move"
x0="$(hero_x "$box0")"
xdotool key a
ran_left() {
  local b
  b="$(hero_box moved)"
  ! e2e_box_empty "$b" && [ "$(hero_x "$b")" -le "$((x0 - 10))" ]
}
e2e_wait_until "the hero to run left with A from x $x0" ran_left
xdotool key ctrl+r
sleep 1
# The resumed game is eligible again: ended, it enters the table too.
for _ in $(seq 1 30); do
  newhs_shown && break
  sleep 0.2
done
if newhs_shown; then
  xdotool key Return
  e2e_wait_until "the table" table_shown
  xdotool key Return
  e2e_wait_until "the table to close" no_dialog
fi
quit_program
echo "records.sh: passed"

#!/usr/bin/env bash
# Two copies of the game on one program folder, each in its own play window:
# neither loses what the other stores. A's Resume dialog is open while B
# saves "Charlie"; A then resumes "Alpha" and the file keeps Bravo and
# Charlie. A's new-score name dialog is open while B enters BBB; A's name
# then goes into the table beside BBB's instead of over it.
# Usage: twocopies.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

brown='rgb(175,70,7)'
overalls='rgb(60,110,220)'   # only the hero wears blue
table="$E2E_PROGRAM/High Scores/Cavewright.ten"
saved="$E2E_PROGRAM/SavedGames.gam"
newhs_x=$(((640 - 277) / 2)) newhs_y=$(((480 - 211) / 2))
table_x=$(((640 - 430) / 2)) table_y=$(((480 - 410) / 2))
extras_x=$(((640 - 320) / 2)) extras_y=$(((480 - 206) / 2))

# A saved game of the default set at level 1 with five lives: 60 bytes.
saved_game() {
  local name="$1" set="Cavewright"
  printf "\\$(printf %03o ${#name})%s" "$name"
  head -c $((20 - ${#name})) /dev/zero
  printf "\\$(printf %03o ${#set})%s" "$set"
  head -c $((20 - ${#set} + 2 + 8)) /dev/zero
  printf '\001\000\000\000\005\000\000\000'
}
{ saved_game Alpha; saved_game Bravo; } >"$saved"
# The names in the saved-games file, in its order.
saved_names() {
  local n i size
  size="$(stat -c %s "$saved")"
  for ((i = 0; i < size / 60; i++)); do
    n="$(od -An -tu1 -j$((i * 60)) -N1 "$saved" | tr -d ' ')"
    head -c $((i * 60 + 1 + n)) "$saved" | tail -c "$n"
    echo
  done | paste -sd' '
}
# The names in the high-score table, best first, of the entries in use.
table_names() {
  local k n level
  for k in $(seq 0 9); do
    level="$(od -An -td4 -j$((k * 40 + 28)) -N4 "$table" | tr -d ' ')"
    [ "$level" = 0 ] && continue
    n="$(od -An -tu1 -j$((k * 40)) -N1 "$table" | tr -d ' ')"
    head -c $((k * 40 + 1 + n)) "$table" | tail -c "$n"
    echo
  done | paste -sd' '
}

# Starts a copy, chooses Windowed and Play and moves its play window to x.
# Sets the variable named $1 to the play window and $1_pid to the process.
start_copy() {
  local var="$1" x="$2" intro win=""
  start_program "$E2E_PROGRAM" "$E2E_TMP/$var.log"
  eval "${var}_pid=$PROGRAM_PID"
  intro="$(e2e_wait_window "Intro Screen" "$PROGRAM_PID")"
  e2e_click "$intro" 92 117     # Windowed
  e2e_click "$intro" 37 197     # Play
  win="$(e2e_wait_window "Cavewright" "$PROGRAM_PID")"
  xdotool windowmove "$win" "$x" 0
  sleep 0.5
  eval "$var=$win"
}
stop_copies() {
  local p
  for p in ${A_pid:-} ${B_pid:-}; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap 'stop_copies; e2e_cleanup' EXIT

# Keys go to the window that has the focus.
focus() {
  xdotool windowfocus "$1" 2>/dev/null || true
  e2e_geometry "$1"
  xdotool mousemove "$((WX + 600))" "$((WY + 20))"
  sleep 0.3
}
brown_at() {  # window x y w h
  e2e_geometry "$1"
  e2e_shot "$E2E_TMP/probe.png"
  local s
  s="$(e2e_colour_share "$E2E_TMP/probe.png" "$4x$5+$((WX + $2))+$((WY + $3))" "$brown")"
  awk -v s="$s" 'BEGIN { exit !(s > 0.9) }'
}
newhs_shown() { brown_at "$1" $((newhs_x + 15)) $((newhs_y + 152)) 40 22; }
table_shown() { brown_at "$1" $((table_x + 150)) $((table_y + 385)) 200 12; }
hero_shown() {
  e2e_geometry "$1"
  e2e_shot "$E2E_TMP/hero.png"
  ! e2e_box_empty "$(e2e_colour_box "$E2E_TMP/hero.png" "560x22+$((WX + 71))+$((WY + 68 + 14 * 22))" "$overalls")"
}
hero_hidden() { ! hero_shown "$1"; }
play_and_wait_ready() {
  focus "$1"
  e2e_click "$1" 32 77          # Play
  e2e_wait_until "the hero's start on row 14" hero_shown "$1"
  e2e_wait_until "the hero to blink (the level is ready)" hero_hidden "$1"
}
lose_all_lives() {
  focus "$1"
  for _ in $(seq 1 150); do
    newhs_shown "$1" && return 0
    xdotool key Right ctrl+a    # the move starts the level; Ctrl+A gives up the life
    sleep 0.4
  done
  fail "no new-score dialog after five lives lost"
}

e2e_start_display 1320x520
start_copy A 0
start_copy B 660

# ---- saved games: A's Resume dialog is open while B saves Charlie ------------------------
# A's Resume dialog (277 x 300, centred) shows its picture once it has read the list.
resume_shown() {
  e2e_geometry "$A"
  e2e_shot "$E2E_TMP/resume.png"
  convert "$E2E_TMP/resume.png" -crop "277x30+$((WX + (640 - 277) / 2))+$((WY + (480 - 300) / 2))" +repage "$E2E_TMP/shown.png"
  convert "$E2E_PROGRAM/Assets/ResumeGame.png" -crop 277x30+0+0 +repage -alpha off "$E2E_TMP/want.png"
  local d
  d="$(compare -metric AE -fuzz 5% "$E2E_TMP/shown.png" "$E2E_TMP/want.png" null: 2>&1 | awk '{ printf "%d", $1 }')"
  [ "$d" -lt 300 ]
}
focus "$A"
e2e_click "$A" 32 377         # Extras
e2e_click "$A" $((extras_x + 37)) $((extras_y + 72))   # Resume Game: Alpha, Bravo
e2e_wait_until "A's Resume dialog" resume_shown
play_and_wait_ready "$B"
e2e_click "$B" 32 377         # Extras
e2e_click "$B" $((extras_x + 97)) $((extras_y + 72))   # Save Game
sleep 0.5
xdotool type --delay 60 "Charlie"
xdotool key Return
three() { [ "$(saved_names)" = "Alpha Bravo Charlie" ]; }
e2e_wait_until "Charlie beside Alpha and Bravo in SavedGames.gam" three
sleep 1                       # B's saved game ends half a second later
focus "$A"
xdotool key Return            # Alpha, the first, is resumed
alpha_left() { ! saved_names | grep -q Alpha; }
e2e_wait_until "Alpha to leave SavedGames.gam" alpha_left
[ "$(saved_names)" = "Bravo Charlie" ] || fail "A's resume left \"$(saved_names)\" in SavedGames.gam, not Bravo and Charlie"

# ---- high scores: A's name dialog is open while B enters BBB -----------------------------
e2e_geometry "$A"
e2e_wait_until "A's resumed game to be ready" hero_hidden "$A"
lose_all_lives "$A"
[ "$(table_names)" = "Unknown" ] || fail "the table holds \"$(table_names)\" while A's name is asked"
play_and_wait_ready "$B"
lose_all_lives "$B"
xdotool type --delay 60 "BBB"
xdotool key Return
e2e_wait_until "B's high-score table" table_shown "$B"
xdotool key Return            # Done
[ "$(table_names)" = "Unknown BBB" ] || fail "after B's entry the table holds \"$(table_names)\""
focus "$A"
xdotool type --delay 60 "AAA"
xdotool key Return
e2e_wait_until "A's high-score table" table_shown "$A"
[ "$(table_names)" = "AAA BBB" ] || fail "after A's name the table holds \"$(table_names)\", not AAA and BBB"
[ "$(stat -c %s "$table")" = 400 ] || fail "the table file is not 400 bytes"
echo "twocopies.sh: passed"

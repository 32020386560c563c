#!/usr/bin/env bash
# Two copies of the game on one program folder, each in its own play window,
# both on the map set "Mine" (three levels; the names of levels 2 and 3 are
# lines the game cannot show: 41 letters, a control character). Neither loses
# a level or a name the other stores:
# - B's designer adds level 4 "Bee": the names file keeps lines 2 and 3 byte
#   for byte;
# - A's designer, opened before, names its level 2 "Deep Well": "Bee" stays,
#   and so does level 2's hint;
# - B names level 1 "Uno" while A's organizer is open: A's move is refused on
#   Done and nothing is written; opened again, the move is saved with every
#   names line moved as stored;
# - B's designer, whose level 1 is now the set's level 2, adds a brick and
#   saves: refused with a message, nothing written; saved again, it becomes
#   level 5 and the set keeps all four levels.
# Usage: sharedsets.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

levels_tool="$(cd "$1/.." && pwd)/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no cavewright-levels beside the program folder"
maps="$E2E_PROGRAM/Level Maps"
set_file="$maps/Mine.lms"
names_file="$maps/Mine.names"
brown='rgb(175,70,7)'   # message boxes and notices

# Only our own set in the folder: it is the first entry of the map set list.
rm -f "$maps"/*.lms "$maps"/*.names
{
  for n in 1 2 3; do
    echo "level"
    echo "reserved 0${n}000000000000000000000000000000"
    # A ladder in column n * 5 up to the top, the hero and a chest on row 14.
    for r in $(seq 0 14); do
      line=""
      for c in $(seq 0 27); do
        if [ "$c" = $((n * 5)) ]; then line+="H"
        elif [ "$r" = 14 ] && [ "$c" = 2 ]; then line+="C"
        elif [ "$r" = 14 ] && [ "$c" = 3 ]; then line+="\$"
        else line+="."
        fi
      done
      echo "$line"
    done
    printf "%28s\n" "" | tr " " "="
  done
} >"$E2E_TMP/Mine.txt"
"$levels_tool" build "$E2E_TMP/Mine.txt" -o "$set_file" || fail "cannot build the test set"
long="$(printf 'W%.0s' $(seq 1 41))"
line1='One\tHint one' line2="$long"'\tHint two' line3='Thr\001e\tHint three'
printf "$line1\n$line2\n$line3\n" >"$names_file"

# The first reserved byte of each level: the set's order (0 for a level
# drawn in the designer).
order() {
  local size i
  size="$(stat -c %s "$set_file")"
  for ((i = 0; i < size / 468; i++)); do od -An -tu1 -j$((i * 468 + 4)) -N1 "$set_file" | tr -d ' '; done | paste -sd' '
}
# True when the names file holds exactly these lines (printf formats).
names_are() {
  local expected="$E2E_TMP/names.expected" line
  : >"$expected"
  for line in "$@"; do printf "$line\n" >>"$expected"; done
  cmp -s "$expected" "$names_file"
}
expect_names() {
  names_are "$@" || fail "$what: the names file holds $(od -c "$names_file" | head -n 12)"
}
expect_order() {
  [ "$(order)" = "$1" ] || fail "$what: the set's order is \"$(order)\", not \"$1\""
}

# Starts a copy, chooses Windowed and Play and moves its play window to x.
# Sets the variable named $1 to the play window and $1_pid to the process.
start_copy() {
  local var="$1" x="$2" intro win
  start_program "$E2E_PROGRAM" "$E2E_TMP/$var.log"
  eval "${var}_pid=$PROGRAM_PID"
  intro="$(e2e_wait_window "Intro Screen" "$PROGRAM_PID")"
  e2e_click "$intro" 92 117     # Windowed
  e2e_click "$intro" 37 197     # Play
  win="$(e2e_wait_window "Cavewright" "$PROGRAM_PID")"
  xdotool windowmove "$win" "$x" 0
  moved() { e2e_geometry "$win"; [ "$WX" = "$x" ]; }
  e2e_wait_until "copy $var's play window at x $x" moved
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

# Keys go to the window that has the focus; a copy draws while it has it.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
use() {
  win="$1"
  xdotool windowfocus "$win" 2>/dev/null || true
  e2e_wait_until "the focus on window $win" focused "$win"
  e2e_geometry "$win"
}
# Pixels that differ between a rect of window $win and the same rect of an
# asset picture at (ax, ay), at most $8.
region_like() {
  local x="$1" y="$2" w="$3" h="$4" asset="$5" ax="$6" ay="$7" most="$8"
  e2e_geometry "$win"
  e2e_shot "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage "$E2E_TMP/a.png"
  convert "$E2E_PROGRAM/Assets/$asset" -alpha off -crop "${w}x${h}+${ax}+${ay}" +repage "$E2E_TMP/b.png"
  [ "$(compare -metric AE -fuzz 5% "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 | awk '{ printf "%d", $1 }')" -le "$most" ]
}
region_unlike() { ! region_like "$@"; }
# A picture of the screen after each step, kept with the others on failure.
steps=0
snap() {
  steps=$((steps + 1))
  e2e_shot "$E2E_TMP/step$(printf %02d $steps)-$1.png"
}
box_shown() {
  e2e_geometry "$win"
  e2e_shot "$E2E_TMP/box.png"
  awk -v s="$(e2e_colour_share "$E2E_TMP/box.png" "200x40+$((WX + 220))+$((WY + 220))" "$brown")" 'BEGIN { exit !(s > 0.5) }'
}
box_gone() { ! box_shown; }
click() { e2e_click "$win" "$1" "$2"; }
double_click() {
  xdotool mousemove "$((WX + $1))" "$((WY + $2))"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
}
right_click() {
  xdotool mousemove "$((WX + $1))" "$((WY + $2))"
  sleep 0.2
  xdotool click 3
}
# Level k (1..3) of the picker's or the organizer's first page.
thumb_x() { echo $((176 + 146 * ($1 - 1) + 70)); }
thumb_y=90
extras() {
  click 32 377
  e2e_wait_until "the Extras menu" region_like 160 137 320 120 Extras.png 0 0 300  # above Close, lit as the default
}
designer_open() { region_like 380 5 245 45 Designer.png 380 5 60; }   # its title
designer_closed() { ! designer_open; }
picker_open() { region_like 0 0 200 30 SelectLevel.png 0 0 100; }
organizer_open() { region_like 0 0 200 30 Organize.png 0 0 100; }
organizer_closed() { ! organizer_open; }
choose_mine() {
  extras
  click $((160 + 157)) $((137 + 72))  # Level Map Set
  e2e_wait_until "the map set dialog" region_like 220 120 200 30 SelectMS.png 0 0 100
  double_click 260 $((120 + 84 + 8))  # the first entry: Mine
  e2e_wait_until "the map set dialog to close" region_unlike 220 120 200 30 SelectMS.png 0 0 100
}
open_designer() {
  extras
  click $((160 + 217)) $((137 + 72))  # Design Levels
  e2e_wait_until "the designer" designer_open
}
open_organizer() {
  extras
  click $((160 + 277)) $((137 + 72))  # Organize Levels
  e2e_wait_until "the organizer" organizer_open
  snap organizer
}
load_level() {
  click 32 197                        # Load / Edit
  e2e_wait_until "the level picker" picker_open
  double_click "$(thumb_x "$1")" "$thumb_y"
  e2e_wait_until "the designer with level $1" designer_open
  snap "level$1"
}
tool() { click $((80 + 30 * $1 + 10)) 451; }
cell() { click $((70 + 20 * $2 + 10)) $((68 + 22 * $1 + 11)); }
# Types a name into the designer's name field (a click puts the caret in it,
# Return leaves).
name_level() {
  click $((218 + 150)) $((38 + 9))
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 60 "$1"
  xdotool key Return
}
# Done, and Yes to "save the changes?": saved without a notice, closed.
done_saving() {
  click 32 437
  e2e_wait_until "$what: the question" region_like 221 171 197 30 YesNo.png 0 0 100
  click $((221 + 54 + 17)) $((171 + 86 + 17))   # Yes
  e2e_wait_until "$what: the designer to close" designer_closed
  snap saved
}
# A change that is refused says so in a message box, which Return dismisses.
refused_with_message() {
  e2e_wait_until "$what: the message" box_shown
  cp "$E2E_TMP/box.png" "$E2E_TMP/$1.png"
}
dismiss() {
  xdotool key Return
  e2e_wait_until "$what: the message to go" box_gone
}

e2e_start_display 1320x520
start_copy A 0
start_copy B 660
use "$A"; choose_mine
use "$B"; choose_mine

# ---- A's designer has level 2; B's designer adds level 4 "Bee" -----------------------------
use "$A"; open_designer; load_level 2
use "$B"; open_designer                # a new level 004
tool 10; cell 15 2                     # the Cavewright
tool 8; cell 15 4                      # a chest
tool 4; for r in $(seq 0 15); do cell "$r" 6; done   # a ladder to the top
tool 0
name_level "Bee"
what="B adds level 4"
done_saving
expect_order "1 2 3 0"
expect_names "$line1" "$line2" "$line3" "Bee"

# ---- A names its level 2 -------------------------------------------------------------------
use "$A"
name_level "Deep Well"
what="A names level 2"
done_saving
expect_order "1 2 3 0"
expect_names "$line1" 'Deep Well\tHint two' "$line3" "Bee"

# ---- A's organizer is open while B names level 1 "Uno" -------------------------------------
open_organizer
use "$B"; open_designer; load_level 1
name_level "Uno"
what="B names level 1"
done_saving
expect_names 'Uno\tHint one' 'Deep Well\tHint two' "$line3" "Bee"
open_designer; load_level 1            # B keeps level 1 in hand

use "$A"
what="A's organizer moves level 3 to the front"
click "$(thumb_x 3)" "$thumb_y"
right_click "$(thumb_x 1)" "$thumb_y"
snap moved
click 37 447                           # Done
refused_with_message organizer-refused
expect_order "1 2 3 0"
expect_names 'Uno\tHint one' 'Deep Well\tHint two' "$line3" "Bee"
dismiss
e2e_wait_until "$what: the organizer to stay open" organizer_open
xdotool key Escape                     # Cancel
e2e_wait_until "$what: the organizer to close" organizer_closed
snap cancelled

# Opened again, the move is saved with the names.
open_organizer
click "$(thumb_x 3)" "$thumb_y"
right_click "$(thumb_x 1)" "$thumb_y"
click 37 447
e2e_wait_until "$what, opened again" organizer_closed
expect_order "3 1 2 0"
expect_names "$line3" 'Uno\tHint one' 'Deep Well\tHint two' "Bee"

# ---- B's designer still has the old level 1, now the set's level 2 -------------------------
use "$B"
tool 2; cell 10 20                     # a brick
tool 0
what="B saves its level 1 after the move"
xdotool mousemove "$((WX + 300))" "$((WY + 30))"
xdotool key ctrl+s
refused_with_message designer-refused
expect_order "3 1 2 0"
expect_names "$line3" 'Uno\tHint one' 'Deep Well\tHint two' "Bee"
dismiss
done_saving                            # now a new level at the end
expect_order "3 1 2 0 1"
expect_names "$line3" 'Uno\tHint one' 'Deep Well\tHint two' "Bee" "Uno"
# The brick is in the new level only.
brick_at() { od -An -tu1 -j$(($1 * 468 + 20 + 10 * 28 + 20)) -N1 "$set_file" | tr -d ' '; }
[ "$(brick_at 4)" = 1 ] || fail "$what again: the fifth level has no brick"
[ "$(brick_at 1)" = 0 ] || fail "$what again: the old level 1 changed"
echo "sharedsets.sh: passed"

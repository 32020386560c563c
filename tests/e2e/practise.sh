#!/usr/bin/env bash
# The real program under Xvfb helps a stuck player: the Extras menu's
# Practise opens the level picker; Watch plays Cavewright 1's solution (the
# hero moves, "SOLUTION" in the status bar) and a key brings the picker back;
# Play on level 5 starts a practice game there with "PRACTICE" in the status
# area. Then two copies of the game replay levels 1 and 2 at once on one
# program folder: each completes its level and shows its time against the
# best, and the best-times file keeps both levels.
# Usage: practise.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
amber='rgb(247,179,38)'
overalls='rgb(60,110,220)'   # only the hero wears blue
times="$E2E_PROGRAM/BestTimes.txt"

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
amber_over() { # rect relative to the window, least share
  e2e_shot "$E2E_TMP/shot.png"
  local share
  share="$(e2e_colour_share "$E2E_TMP/shot.png" "$3x$4+$((WX + $1))+$((WY + $2))" "$amber")"
  awk -v s="$share" -v m="$5" 'BEGIN { exit !(s > m) }'
}
picker_shown() { region_like 0 0 640 40 PractiseLevel.png 0 0 400; }

e2e_start_display
e2e_open_play_window
sleep 1

# ---- watch level 1's solution from the picker, and come back ---------------------------------
e2e_click "$play" 32 377                           # Extras, at (160, 137)
e2e_wait_until "the Extras menu" region_like 160 137 320 120 Extras.png 0 0 300  # above Close, lit as the default
e2e_click "$play" $((160 + 270 + 17)) $((137 + 4 + 17))  # Practise, in the menu's title band
e2e_wait_until "the practice picker" picker_shown
e2e_click "$play" $((176 + 70)) $((50 + 40))       # level 001
e2e_click "$play" 87 447                           # Watch
field="560x352+$((WX + 71))+$((WY + 68))"
moved() {
  e2e_shot "$E2E_TMP/one.png"
  sleep 1
  e2e_shot "$E2E_TMP/two.png"
  local a b
  a="$(e2e_colour_box "$E2E_TMP/one.png" "$field" "$overalls")" b="$(e2e_colour_box "$E2E_TMP/two.png" "$field" "$overalls")"
  ! e2e_box_empty "$a" && ! e2e_box_empty "$b" && [ "$a" != "$b" ]
}
e2e_wait_until "the hero to move in the solution" moved
amber_over 440 436 76 30 0.05 || fail "no SOLUTION mark in the status bar"
picker_shown && fail "the picker stays over the solution"
xdotool key space
e2e_wait_until "the picker after a key" picker_shown

# ---- practise level 5 ----------------------------------------------------------------------------
e2e_click "$play" $((322 + 70)) $((142 + 40))      # level 005
e2e_click "$play" 37 447                           # Play
practising() { amber_over 540 48 60 12 0.05; }
e2e_wait_until "PRACTICE in the status area" practising
level5() { e2e_shot "$E2E_TMP/shot.png" && e2e_digits_are "$E2E_TMP/shot.png" "005" 562; }
e2e_wait_until "level 005 in the level digits" level5
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
E2E_GAME_PID=""

# ---- two copies complete a level each, on one best-times file -------------------------------------
# Both copies are started before either has stored anything; the game runs
# only in the copy that has the focus, so each is given it in turn.
rm -f "$times"
start_program "$E2E_PROGRAM" "$E2E_TMP/one.log" --replay Demos/Cavewright/001.txt --level 1 --seed 1
one=$PROGRAM_PID
E2E_GAME_PID=$one
start_program "$E2E_PROGRAM" "$E2E_TMP/two.log" --replay Demos/Cavewright/002.txt --level 2 --seed 1
two=$PROGRAM_PID
window_of() {
  local id=""
  for _ in $(seq 1 200); do
    id="$(xdotool search --all --onlyvisible --pid "$1" --name '^Cavewright$' 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no play window of copy $1"
}
win_one="$(window_of "$one")" win_two="$(window_of "$two")"
stored() { grep -q "^Cavewright	$1	[0-9]*	[1-5]$" "$times" 2>/dev/null; }
play_in() { # window, pid, level
  xdotool windowraise "$1" windowfocus "$1" 2>/dev/null || true
  for _ in $(seq 1 300); do
    stored "$3" && return 0
    kill -0 "$2" 2>/dev/null || fail "a copy ended during its replay"
    sleep 0.2
  done
  fail "level $3 was not stored: $(cat "$times" 2>&1)"
}
play_in "$win_one" "$one" 1
play_in "$win_two" "$two" 2
stored 1 || fail "the second copy lost the first one's time: $(cat "$times")"
# The copy on top shows its time against the best over the top of the field.
e2e_geometry "$win_two"
note_shown() { amber_over 140 66 420 20 0.03; }
e2e_wait_until "the level's time against the best" note_shown
kill "$two" 2>/dev/null || true
wait "$two" 2>/dev/null || true
echo "PASS"

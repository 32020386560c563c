#!/usr/bin/env bash
# The real program under Xvfb with a map set file it may not write, run as an
# unprivileged user (as root the test drops to "nobody" with setpriv, on a
# program folder that user owns, except that the set file is read-only):
# completing level 1 shows one message, naming the file and "Permission
# denied"; the bonus and the extra man are counted once and level 2 follows.
# Usage: readonly.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
levels_tool="$(dirname "$1")/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no $levels_tool"

brown='rgb(175,70,7)'   # the message box
# Two levels whose hero starts on the top row beside the only chest.
e2e_write_top_set "$E2E_TMP/Top.txt"
set_file="$E2E_PROGRAM/Level Maps/Cavewright.lms"
"$levels_tool" build "$E2E_TMP/Top.txt" -o "$set_file" || fail "cannot build the test set"
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$E2E_TMP"
  chown -R nobody:nogroup "$E2E_PROGRAM"
  mkdir -p "$E2E_TMP/home" && chown nobody:nogroup "$E2E_TMP/home"
  export HOME="$E2E_TMP/home"
  E2E_RUN_AS="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
chmod a-w "$set_file"
stored="$(md5sum <"$set_file")"

e2e_start_display
e2e_open_play_window
centre="200x40+$((WX + 220))+$((WY + 220))"
box_shown() {
  e2e_shot "$E2E_TMP/$1.png"
  awk -v s="$(e2e_colour_share "$E2E_TMP/$1.png" "$centre" "$brown")" 'BEGIN { exit !(s > 0.5) }'
}
e2e_click "$play" 32 77       # Play
# The start tile shows the hero while the iris opens; once the level is
# ready he blinks.
e2e_wait_until "the hero's start" e2e_hero_shown
e2e_wait_until "level 1 to be ready" e2e_hero_hidden
xdotool key Right
e2e_wait_until "the message about the set file" box_shown message

# The message stands alone: it is dismissed once and no other follows.
sleep 1
box_shown message || fail "the message box went away by itself"
xdotool key Return
for n in 1 2 3 4 5 6; do
  sleep 0.5
  box_shown "after$n" && fail "a second message box came after the first was dismissed"
done

# Level 2 opens with the bonus and the extra man counted once.
level2() {
  e2e_shot "$E2E_TMP/level2.png"
  e2e_digits_are "$E2E_TMP/level2.png" 002 562 && e2e_digits_are "$E2E_TMP/level2.png" 006 380 &&
    e2e_digits_are "$E2E_TMP/level2.png" 0001750 182
}
e2e_wait_until "level 002 with 006 men and 0001750 points" level2
[ "$(md5sum <"$set_file")" = "$stored" ] || fail "the read-only set file changed"
grep -q "Permission denied" "$E2E_TMP/game.log" && fail "the message went to the console instead of the window"

e2e_click "$play" 32 197      # End (a click, not a chord whose modifier may be let go first)
sleep 0.5
# The game makes the high-score table: Enter takes the name offered, and
# Enter again closes the table.
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
e2e_click "$play" 32 437      # Quit
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 37 257     # Exit
e2e_wait_exit
echo "readonly.sh: passed"

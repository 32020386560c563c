#!/usr/bin/env bash
# The real program under Xvfb, installed in a folder the player cannot write
# (as root the test drops to "nobody" with setpriv), with XDG_DATA_HOME on an
# empty folder: the first start writes the options there; a completed level
# counts in a copy of the shipped set there; a finished game's high score and
# a saved game land there; the program folder is unchanged byte for byte.
# Usage: userdata.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
levels_tool="$(dirname "$1")/bin/cavewright-levels"
[ -x "$levels_tool" ] || fail "no $levels_tool"

brown='rgb(175,70,7)'
# The shipped set: two levels whose hero starts on the top row beside the
# only chest.
e2e_write_top_set "$E2E_TMP/Top.txt"
shipped="$E2E_PROGRAM/Level Maps/Cavewright.lms"
"$levels_tool" build "$E2E_TMP/Top.txt" -o "$shipped" || fail "cannot build the test set"

data="$E2E_TMP/data"
mkdir -p "$data" "$E2E_TMP/home"
if [ "$(id -u)" = 0 ]; then
  # The program folder stays root's: "nobody" may read it, not write it.
  chmod 755 "$E2E_TMP"
  chown nobody:nogroup "$data" "$E2E_TMP/home"
  E2E_RUN_AS="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
chmod -R a-w "$E2E_PROGRAM"
# Writable again at the end, so that a user other than root can remove it.
trap 'chmod -R u+w "$E2E_PROGRAM"; e2e_cleanup' EXIT
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$data"
user="$data/cavewright"
# Every name, type, mode, size and content in the program folder.
program_sum() {
  (cd "$E2E_PROGRAM" && find . -printf '%p %y %m %s\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) | md5sum
}
before="$(program_sum)"

# ---- the first start writes the options in the player's folder -------------------------------
e2e_start_display
e2e_open_play_window
sleep 1
e2e_geometry "$play"
[ "$(stat -c %s "$user/Cavewright.opt" 2>/dev/null)" = 76 ] || fail "no 76-byte options file in $user"
[ "$(stat -c %a "$user")" = 700 ] || fail "the player's folder is not private (mode $(stat -c %a "$user"))"

# True when rect W x H at (x, y) of the play window is mostly panel brown.
brown_at() {
  e2e_shot "$E2E_TMP/probe.png"
  local s
  s="$(e2e_colour_share "$E2E_TMP/probe.png" "$3x$4+$((WX + $1))+$((WY + $2))" "$brown")"
  awk -v s="$s" 'BEGIN { exit !(s > 0.9) }'
}
newhs_x=$(((640 - 277) / 2)) newhs_y=$(((480 - 211) / 2))
table_x=$(((640 - 430) / 2)) table_y=$(((480 - 410) / 2))
extras_x=$(((640 - 320) / 2)) extras_y=$(((480 - 206) / 2))
newhs_shown() { brown_at $((newhs_x + 15)) $((newhs_y + 152)) 40 22; }
table_shown() { brown_at $((table_x + 150)) $((table_y + 385)) 200 12; }
no_dialog() { ! brown_at $((extras_x + 100)) $((extras_y + 100)) 40 10; }
wait_ready() {
  e2e_wait_until "the hero's start" e2e_hero_shown
  e2e_wait_until "the level to be ready" e2e_hero_hidden
}

# ---- a completed level counts in the player's copy of the shipped set ------------------------
e2e_click "$play" 32 77       # Play
wait_ready
xdotool key Right
copy="$user/Level Maps/Cavewright.lms"
counted() { [ -f "$copy" ] && [ "$(od -An -tu4 -N4 "$copy" | tr -d ' ')" = 1 ]; }
e2e_wait_until "level 1's completion in $copy" counted
cmp -s -i 4 "$copy" "$shipped" || fail "the copy differs from the shipped set beyond the completion count"
level2() {
  e2e_shot "$E2E_TMP/level2.png"
  e2e_digits_are "$E2E_TMP/level2.png" 002 562
}
e2e_wait_until "level 002" level2

# ---- the finished game's high score ------------------------------------------------------------
e2e_click "$play" 32 197       # End (a click, not a chord whose modifier may be let go first)
e2e_wait_until "the new-score dialog" newhs_shown
xdotool key Return            # the name offered
e2e_wait_until "the high-score table" table_shown
xdotool key Return            # Done
e2e_wait_until "the table to close" no_dialog
table="$user/High Scores/Cavewright.ten"
[ "$(stat -c %s "$table" 2>/dev/null)" = 400 ] || fail "no 400-byte table $table"
[ "$(od -An -tu4 -j28 -N4 "$table" | tr -d ' ')" = 2 ] || fail "the table's first entry is not on level 2"

# ---- a saved game --------------------------------------------------------------------------------
e2e_click "$play" 32 77       # Play
wait_ready
e2e_click "$play" 32 377      # Extras
e2e_click "$play" $((extras_x + 97)) $((extras_y + 72))    # Save Game
sleep 0.5
xdotool type --delay 60 "Keeper"
xdotool key Return
saved="$user/SavedGames.gam"
stored() { [ -f "$saved" ] && [ "$(stat -c %s "$saved")" = 60 ]; }
e2e_wait_until "SavedGames.gam with one game in $user" stored
[ "$(head -c 7 "$saved" | tail -c 6)" = "Keeper" ] || fail "the saved game is not named Keeper"
# Its notice closes itself after two seconds; the game ends half a second later.
e2e_wait_notice_over "the notice of the saved game"

intro="$(e2e_quit_to_start "$play")"
e2e_click "$intro" 37 257     # Exit
e2e_wait_exit

[ "$(program_sum)" = "$before" ] || fail "the program folder changed"
grep -q "will not be kept\|Cannot" "$E2E_TMP/game.log" && fail "the game reported a failure: $(cat "$E2E_TMP/game.log")"
echo "userdata.sh: passed"

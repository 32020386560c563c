#!/usr/bin/env bash
# The real program under Xvfb plays a recorded solution: started with
# --replay on level 1's solution, the play window opens at once, the level is
# completed (its completion count in the set file goes up) and level 2 is
# shown (the level digits read 002 and its first bar is drawn). A recording
# that cannot be used is refused before any window opens. With --record a
# test play's keys are written as a script that the simulator replays to the
# same frame.
# Usage: replay.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
src="$(cd "$2" && pwd)"
set_file="$E2E_PROGRAM/Level Maps/Cavewright.lms"
status_of() { od -An -t d4 -j $((($1 - 1) * 468)) -N 4 "$set_file" | tr -d ' '; }

# ---- refused command lines: exit 2, a reason, no window ---------------------------------------
refused() { # expected text, arguments...
  local want="$1" rc=0
  shift
  (cd "$E2E_PROGRAM" && SDL_VIDEODRIVER=offscreen ./cavewright "$@") >"$E2E_TMP/out" 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "exit status $rc, not 2, for: $*"
  grep -qF -- "$want" "$E2E_TMP/out" || fail "no \"$want\" for: $* ($(cat "$E2E_TMP/out"))"
}
refused "Cannot read the recording" --replay "$E2E_TMP/none.txt"
refused "level 999 is not in the map set" --replay "$src/levels/solutions/Cavewright/001.txt" --level 999
refused "not a usable map set name" --replay "$src/levels/solutions/Cavewright/001.txt" --set "../x"
printf '70 cmdMoveRight\n65 cmdMoveLeft\n' >"$E2E_TMP/back.txt"
refused "line 2" --replay "$E2E_TMP/back.txt"
refused "unknown option" --fast
refused "cannot go together" --replay "$src/levels/solutions/Cavewright/001.txt" --record "$E2E_TMP/r.txt"
refused "go with --replay or --record" --level 2
refused "cannot write the recording" --record "$E2E_TMP/no/such/folder/r.txt"

# ---- level 1's solution plays in the window ------------------------------------------------------
before="$(status_of 1)"
e2e_start_display
e2e_start_game --replay "$src/levels/solutions/Cavewright/001.txt" --level 1 --seed 1
play="$(e2e_wait_window "Cavewright")"
completed() { [ "$(status_of 1)" = "$((before + 1))" ]; }
for _ in $(seq 1 600); do
  completed && break
  kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "the program ended during the replay"
  sleep 0.2
done
completed || fail "level 1 was not completed by its recorded solution (status $(status_of 1), was $before)"
[ "$(status_of 2)" = 1 ] || fail "level 2's status changed"

# Level 2 follows: the level digits read 002 and its bar (row 4, column 6) is drawn.
convert "$E2E_PROGRAM/Assets/Digits.png" -crop 18x16+0+0 +repage "$E2E_TMP/digit0.png"
convert "$E2E_PROGRAM/Assets/Digits.png" -crop 18x16+36+0 +repage "$E2E_TMP/digit2.png"
same_as() { # screenshot, rect, picture
  convert "$1" -crop "$2" +repage "$E2E_TMP/crop.png"
  [ "$(compare -metric AE "$E2E_TMP/crop.png" "$3" null: 2>&1 || true)" = 0 ]
}
level2_shown() {
  e2e_geometry "$play"
  e2e_shot "$E2E_TMP/level2.png"
  same_as "$E2E_TMP/level2.png" "18x16+$((WX + 562))+$((WY + 444))" "$E2E_TMP/digit0.png" &&
    same_as "$E2E_TMP/level2.png" "18x16+$((WX + 580))+$((WY + 444))" "$E2E_TMP/digit0.png" &&
    same_as "$E2E_TMP/level2.png" "18x16+$((WX + 598))+$((WY + 444))" "$E2E_TMP/digit2.png" &&
    same_as "$E2E_TMP/level2.png" "20x22+$((WX + 71 + 6 * 20))+$((WY + 68 + 4 * 22))" "$E2E_PROGRAM/Assets/Rope.png"
}
e2e_wait_until "level 2 to be shown after the replay" level2_shown

# ---- a recorded test play: the keys' commands, with the frames the simulator counts -------------
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
rec="$E2E_TMP/recorded.txt"
e2e_start_game --record "$rec" --level 4
play="$(e2e_wait_window "Cavewright")"
e2e_click "$play" 600 20            # the frame picture: no button there
hero_ready() { [ -s "$rec" ] && grep -q "with seeds 1" "$rec"; }
e2e_wait_until "the recording to start" hero_ready
# Right starts the level once it is ready, Ctrl+A then gives up the life and
# the level ends; keys that come while the iris still opens are recorded too
# and change nothing, so press until the level has ended.
ended() { grep -q "^# not completed at frame [0-9]*$" "$rec"; }
for _ in $(seq 1 40); do
  xdotool key Right
  sleep 0.4
  xdotool key ctrl+a
  sleep 0.6
  ended && break
done
ended || fail "the recorded level did not end: $(cat "$rec")"
grep -q " cmdMoveRight$" "$rec" && grep -q " cmdKillCavewright$" "$rec" || fail "recorded: $(cat "$rec")"
end="$(grep -oE 'at frame [0-9]+' "$rec" | grep -oE '[0-9]+')"
sim="$E2E_PROGRAM_SOURCE/../bin/cavewright-sim"
cp "$set_file" "$E2E_TMP/Cavewright.lms"
state_at() { "$sim" --set "$E2E_TMP/Cavewright.lms" --level 4 --frames "$1" --script "$rec" | grep -oE '"state":"gs[A-Za-z]+","level":[0-9]+'; }
[ "$(state_at "$end")" = '"state":"gsPlaying","level":4' ] || fail "the simulator at frame $end: $(state_at "$end")"
[ "$(state_at $((end + 1)))" = '"state":"gsEnding","level":4' ] || fail "the simulator after frame $end: $(state_at $((end + 1)))"
echo "replay.sh: passed"

#!/usr/bin/env bash
# The real program under Xvfb shows its demo: started with --demo, the play
# window opens at once on the shipped recordings, marked "DEMO" in the status
# bar; two screenshots a second apart show the hero in different places; a
# key brings the start screen back; and no file of the program folder has
# changed (checksums before and after). --demo with --replay is refused.
# Usage: demo.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
overalls='rgb(60,110,220)'   # only the hero wears blue
amber='rgb(247,179,38)'      # the lettering of the mark

checksums() { (cd "$E2E_PROGRAM" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# --demo goes with no recording of its own: refused before any window opens.
rc=0
(cd "$E2E_PROGRAM" && SDL_VIDEODRIVER=offscreen ./cavewright --demo --replay Demos/Cavewright/001.txt) >"$E2E_TMP/out" 2>&1 || rc=$?
[ "$rc" = 2 ] && grep -q -- "--demo cannot go with --replay or --record" "$E2E_TMP/out" &&
  grep -q -- "usage: cavewright \[--demo |" "$E2E_TMP/out" || fail "--demo --replay: status $rc, $(cat "$E2E_TMP/out")"

e2e_start_display
[ -n "$(ls "$E2E_PROGRAM/Demos/Cavewright/"*.txt 2>/dev/null)" ] || fail "no recordings in the program folder's Demos"

# A player's program folder: the first start has written the options.
e2e_start_game
e2e_wait_window "Intro Screen" >/dev/null
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
[ -f "$E2E_PROGRAM/Cavewright.opt" ] || fail "the first start wrote no options file"
checksums >"$E2E_TMP/before.sum"

e2e_start_game --demo
play="$(e2e_wait_window "Cavewright")"
e2e_geometry "$play"
field="560x352+$((WX + 71))+$((WY + 68))"
# Park the pointer over the play window (keys go where it is); a move is no
# input that ends the demo.
xdotool mousemove "$((WX + 320))" "$((WY + 240))"
sleep 3  # the iris opens on the first level

hero_box() { e2e_colour_box "$E2E_TMP/$1.png" "$field" "$overalls"; }
moved() {
  e2e_shot "$E2E_TMP/one.png"
  sleep 1
  e2e_shot "$E2E_TMP/two.png"
  local a b
  a="$(hero_box one)" b="$(hero_box two)"
  ! e2e_box_empty "$a" && ! e2e_box_empty "$b" && [ "$a" != "$b" ] && ! e2e_same_rect "$E2E_TMP/one.png" "$E2E_TMP/two.png" "$field"
}
e2e_wait_until "the hero to move in the demo" moved
share="$(e2e_colour_share "$E2E_TMP/two.png" "76x30+$((WX + 440))+$((WY + 436))" "$amber")"
awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || fail "no DEMO mark in the status bar (amber share $share)"

xdotool key space
intro_back() {
  [ -n "$(xdotool search --onlyvisible --name '^Intro Screen$' 2>/dev/null)" ] &&
    [ -z "$(xdotool search --onlyvisible --name '^Cavewright$' 2>/dev/null)" ]
}
e2e_wait_until "the start screen after a key" intro_back
kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "the program ended"
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
E2E_GAME_PID=""

checksums >"$E2E_TMP/after.sum"
diff "$E2E_TMP/before.sum" "$E2E_TMP/after.sum" >&2 || fail "the demo changed the program folder"
echo "demo.sh: passed"

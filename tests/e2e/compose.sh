#!/usr/bin/env bash
# The real program under Xvfb reads the program's short compose table
# (Assets/Compose) instead of the locale's: dead keys still give the ASCII
# characters that some keyboard layouts type with them. A map set named with
# a dead circumflex and space and a dead tilde pressed twice is created as
# "a^~b".
# Usage: compose.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

[ -f "$E2E_PROGRAM/Assets/Compose" ] || fail "no compose table in the program folder"
unset XCOMPOSEFILE
export HOME="$E2E_TMP"          # no ~/.XCompose of the user's
e2e_start_display
e2e_open_play_window
sleep 1
e2e_click "$play" 32 377                        # Extras
sleep 0.5
e2e_click "$play" $((160 + 157)) $((137 + 72))  # Level Map Set
sleep 0.5
xdotool type --delay 40 "a"
xdotool key dead_circumflex space dead_tilde dead_tilde
xdotool type --delay 40 "b"
xdotool key Return
e2e_wait_until "the set a^~b.lms" test -f "$E2E_PROGRAM/Level Maps/a^~b.lms"
echo "ok"

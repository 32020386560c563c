#!/usr/bin/env bash
# What a desktop reads from the windows, with the real program under Xvfb:
# the start screen and the play window carry the menu entry's id as their
# class and the game's icon, windowed and full screen (a window of its own).
# Usage: identity.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
id="$(sed -n 's/^StartupWMClass=//p' "$2/packaging/io.github.cavewright.Cavewright.desktop")"
[ "$id" = io.github.cavewright.Cavewright ] || fail "the menu entry names the class \"$id\""

e2e_start_display
e2e_open_play_window
e2e_window_identity "$intro" "$id"
e2e_window_identity "$play" "$id"
# Quit, Full Screen, Play: the play window made full screen.
e2e_click "$play" 32 437
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 92 84
e2e_click "$intro" 37 197
play="$(e2e_wait_window "Cavewright")"
e2e_window_identity "$play" "$id"
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
echo "identity.sh: passed"

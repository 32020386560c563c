#!/usr/bin/env bash
# The window manager's close request (Alt+F4, WM_DELETE_WINDOW) on the play
# window while a dialog is open, with the real program under Xvfb (the
# sanitizer build's program folder in scripts/test.sh): the window stays while
# the "Illegal action" notice or the Extras menu is up, the close is carried
# out once it has ended (back to the start screen), and the program ends with
# no sanitizer report.
# Usage: close.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

brown='rgb(175,70,7)'   # the ground of the notice and of the Extras menu

e2e_start_display
e2e_wm_close_ready
e2e_start_game
intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 92 117     # Windowed

open_play() {
  e2e_click "$intro" 37 197   # Play
  play="$(e2e_wait_window "Cavewright")"
  e2e_geometry "$play"
}
brown_at() {                  # the 100 x 6 strip at (x, y) of the play window is brown
  e2e_shot "$E2E_TMP/$1.png"
  awk -v s="$(e2e_colour_share "$E2E_TMP/$1.png" "100x6+$((WX + $2))+$((WY + $3))" "$brown")" 'BEGIN { exit !(s > 0.9) }'
}
back_at_start() {
  xdotool search --onlyvisible --name '^Intro Screen$' >/dev/null 2>&1 &&
    ! xdotool search --onlyvisible --name '^Cavewright$' >/dev/null 2>&1
}

# ---- the notice: sound effects off, then a refused button ----------------------------------
open_play
opt="$E2E_PROGRAM/Cavewright.opt"
sound_off() { [ "$(od -An -tu1 -j1 -N1 "$opt" | tr -d ' ')" = 0 ]; }
xdotool key ctrl+s
e2e_wait_until "sound effects to go off" sound_off
e2e_click "$play" 32 197      # End, with no game: "Illegal action"
e2e_wait_until "the notice" e2e_notice_shown
e2e_wm_close "$play"
# (The notice lasts two seconds, too short to tell from here when the close
# was carried out; the Extras menu below shows that. Freeing the window under
# the notice is what the sanitizer would report.)
e2e_wait_until "the close to be carried out after the notice" back_at_start
kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "the program ended: $(e2e_sanitizer_reports)"
[ -z "$(e2e_sanitizer_reports)" ] || fail "sanitizer report: $(e2e_sanitizer_reports)"

# ---- the Extras menu: open until Esc -------------------------------------------------------------
open_play
extras_shown() { brown_at extras 270 140; }   # over the menu's title
e2e_click "$play" 32 377      # Extras
e2e_wait_until "the Extras menu" extras_shown
e2e_wm_close "$play"
sleep 1
extras_shown || fail "the Extras menu went with the close request"
back_at_start && fail "the play window closed under the Extras menu"
xdotool key Escape
e2e_wait_until "the close to be carried out after the Extras menu" back_at_start

intro="$(e2e_wait_window "Intro Screen")"
e2e_click "$intro" 37 257     # Exit
e2e_wait_exit
reports="$(e2e_sanitizer_reports)"
[ -z "$reports" ] || fail "sanitizer report: $reports"
echo "close.sh: passed"

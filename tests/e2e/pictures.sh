#!/usr/bin/env bash
# Pictures that come out right on a plain X server without a window manager:
# Full Screen, which no window manager carries out, still shows the whole
# play window inside the window it really got (Quit within reach); and a
# fast drag moves the window exactly as far as the pointer went, also when
# the pointer's first step comes before the press is handled.
# Usage: pictures.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

e2e_start_display 1024x768

# ---- a fast drag: the first step is made while the program cannot look ----------------------
e2e_open_play_window
sleep 1
e2e_geometry "$play"
x0=$WX y0=$WY
xdotool mousemove "$((x0 + 300))" "$((y0 + 20))"
sleep 0.3
# Stopped, the program finds the press and the first step both waiting when
# it goes on: the pointer has already left the place of the press.
kill -STOP "$E2E_GAME_PID"
xdotool mousedown 1
xdotool mousemove "$((x0 + 310))" "$((y0 + 26))"
sleep 0.2
kill -CONT "$E2E_GAME_PID"
for step in $(seq 2 20); do
  sleep 0.04
  xdotool mousemove "$((x0 + 300 + step * 10))" "$((y0 + 20 + step * 6))"
done
sleep 0.3
xdotool mouseup 1
moved_all_the_way() {
  e2e_geometry "$play"
  [ "$WX" = "$((x0 + 200))" ] && [ "$WY" = "$((y0 + 120))" ]
}
e2e_wait_until "the window to follow the whole drag" moved_all_the_way

# Quit (drawn at (32, 437)), back to the start screen.
e2e_click "$play" 32 437
intro="$(e2e_wait_window "Intro Screen")"

# ---- Full Screen with no window manager to carry it out ---------------------------------------
e2e_click "$intro" 92 84      # Full Screen
e2e_click "$intro" 37 197     # Play
play="$(e2e_wait_window "Cavewright")"
sleep 1
e2e_geometry "$play"
e2e_shot "$E2E_TMP/full.png"
# The window kept its size; the whole picture is in it: the frame's brown
# top-left corner is at the window's corner, not a black bar, and Quit's
# round button is where it is drawn.
corner="$(convert "$E2E_TMP/full.png" -format "%[pixel:p{$((WX + 8)),$((WY + 8))}]" info:)"
[ "$corner" != "srgb(0,0,0)" ] || fail "the picture is not at the window's corner (black at (8, 8)): drawn for a screen the window does not fill"
convert "$E2E_TMP/full.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$E2E_TMP/window.png"
convert "$E2E_PROGRAM/Assets/Original.png" -alpha off -crop "40x40+12+420" +repage "$E2E_TMP/quit-want.png"
if [ "$WW" -ge 640 ] && [ "$WH" -ge 480 ]; then
  ox=$(((WW - 640) / 2)) oy=$(((WH - 480) / 2))
  convert "$E2E_TMP/window.png" -crop "40x40+$((ox + 12))+$((oy + 420))" +repage "$E2E_TMP/quit-got.png"
  differ="$(compare -metric AE -fuzz 5% "$E2E_TMP/quit-got.png" "$E2E_TMP/quit-want.png" null: 2>&1 | awk '{ printf "%d", $1 }')"
  [ "$differ" -le 40 ] || fail "the Quit button is not where it is drawn ($differ pixels differ)"
fi
e2e_click "$play" 32 437      # Quit, within reach
e2e_wait_window "Intro Screen" >/dev/null
echo "pictures: full screen without a window manager and a fast drag are right"

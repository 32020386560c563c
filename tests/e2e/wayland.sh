#!/usr/bin/env bash
# Native Wayland, where a program cannot move its own windows: under weston
# (its X11 back end nested in Xvfb, which gives it a seat the pointer of
# xdotool drives) with SDL_VIDEODRIVER=wayland, a drag on the play window's
# picture away from its buttons moves the window as far as the pointer went,
# the compositor moving it. Skipped (77) without weston.
# Usage: wayland.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
command -v weston >/dev/null || { echo "wayland.sh: skipped, weston is not installed"; exit 77; }

brown='rgb(175,70,7)'   # the panel ground of the start screen and the play window

e2e_start_display 1024x768
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="cavewright-$$"
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 --no-config \
  >"$E2E_TMP/weston.log" 2>&1 &
WESTON_PID=$!
trap 'kill "$WESTON_PID" 2>/dev/null; wait "$WESTON_PID" 2>/dev/null; e2e_cleanup' EXIT
e2e_wait_until "weston's socket" test -S "$XDG_RUNTIME_DIR/$socket"
output="$(xdotool search --name '^Weston Compositor' | head -n1)"
[ -n "$output" ] || fail "no weston output window: $(cat "$E2E_TMP/weston.log")"
e2e_geometry "$output"
OX=$WX OY=$WY

# Where picture $1's brown begins (x y), in the picture itself.
brown_origin() {
  local box
  box="$(convert "$1" -fill black -opaque white -fuzz 3% -fill white -opaque "$brown" -fill black +opaque white -format '%@' info:)"
  e2e_box_empty "$box" && return 1
  box="${box#*+}"
  echo "${box%%+*} ${box#*+}"
}
# Sets GX, GY to the top-left on the screen of the game's window showing
# asset $1 (its brown found in a screenshot, less where the asset's begins).
find_window() {
  local shown asset
  e2e_shot "$E2E_TMP/screen.png"
  shown="$(brown_origin "$E2E_TMP/screen.png")" || return 1
  asset="$(brown_origin "$E2E_PROGRAM/Assets/$1")" || fail "no brown in $1"
  GX=$((${shown% *} - ${asset% *}))
  GY=$((${shown#* } - ${asset#* }))
}
click_at() {  # x y, in the window found last
  xdotool mousemove "$((GX + $1))" "$((GY + $2))"
  sleep 0.3
  xdotool click 1
  sleep 0.5
}

export WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland
e2e_start_game
e2e_wait_until "the start screen under weston" find_window Intro.png
click_at 92 117   # Windowed
click_at 37 197   # Play
sleep 1
e2e_wait_until "the play window under weston" find_window Original.png
x0=$GX y0=$GY

# A drag from a point of the picture away from the buttons.
xdotool mousemove "$((x0 + 300))" "$((y0 + 20))"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove "$((x0 + 300 + step * 10))" "$((y0 + 20 + step * 8))"
  sleep 0.15
done
xdotool mouseup 1
moved() { find_window Original.png && [ "$GX" = "$((x0 + 50))" ] && [ "$GY" = "$((y0 + 40))" ]; }
for _ in $(seq 1 25); do moved && break; sleep 0.2; done
moved || fail "the play window is at ($GX, $GY) after the drag, expected ($((x0 + 50)), $((y0 + 40)))"
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
echo "wayland.sh: passed"

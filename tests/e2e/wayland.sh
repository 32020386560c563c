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
weston_output() { xwininfo -root -tree | grep -q '"Weston Compositor'; }
e2e_wait_until "weston's output window" weston_output

# The box of picture $1's brown, "W H X Y", below row ${2:-0} (weston's
# panel along the top of the screen has a little brown).
brown_box() {
  local box top="${2:-0}"
  box="$(convert "$1" -crop "+0+$top" +repage -fuzz 3% -fill black -opaque white -fill white -opaque "$brown" \
    -fill black +opaque white -format '%@' info:)"
  e2e_box_empty "$box" && return 1
  box="${box//[x+]/ }"
  read -r w h x y <<<"$box"
  echo "$w $h $x $((y + top))"
}
# Sets GX, GY to the top-left on the X screen of the game's window showing
# asset $1: the box of brown in a screenshot the size of the asset's, less
# where the asset's begins.
find_window() {
  local shown asset
  e2e_shot "$E2E_TMP/screen.png"
  shown="$(brown_box "$E2E_TMP/screen.png" 40)" || return 1
  asset="$(brown_box "$E2E_PROGRAM/Assets/$1")" || fail "no brown in $1"
  read -r sw sh sx sy <<<"$shown"
  read -r aw ah ax ay <<<"$asset"
  [ "$sw $sh" = "$aw $ah" ] || return 1
  GX=$((sx - ax))
  GY=$((sy - ay))
}

# Weston's X11 back end moves its own pointer by the differences between the
# X pointer's positions, and may miss the first of them, so its pointer can
# be far from xdotool's. Pushed into the screen's top-left and then its
# bottom-right corner, weston's pointer is held by the same edges as the X
# pointer and the two agree from then on. Whether the game was told the
# pointer is at the point is read from its own log of the protocol
# (WAYLAND_DEBUG): the last pointer event names the point, in the window.
pointer_seen_at() {  # x y, in the window
  grep -E 'wl_pointer@[0-9]+\.(enter|motion|leave)\(' "$E2E_TMP/game.log" | tail -n1 |
    grep -Eq "\(.*, $1\.0+, $2\.0+\)\$"
}
point_at() {  # x y, in the window found last
  local try
  for try in 1 2 3 4 5; do
    xdotool mousemove 0 0
    xdotool mousemove 1023 767
    xdotool mousemove "$((GX + $1))" "$((GY + $2))"
    for _ in $(seq 1 50); do
      pointer_seen_at "$1" "$2" && return 0
      sleep 0.1
    done
    echo "wayland.sh: weston's pointer is not at ($1, $2) of the window (try $try), once more" >&2
  done
  fail "weston's pointer did not come to ($1, $2) of the window"
}
click_at() {  # x y, in the window found last
  point_at "$1" "$2"
  xdotool click 1
}

export WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client
e2e_start_game
e2e_wait_until "the start screen under weston" find_window Intro.png
click_at 92 117   # Windowed
click_at 37 197   # Play
e2e_wait_until "the play window under weston" find_window Original.png
x0=$GX y0=$GY

# A drag from a point of the picture away from the buttons.
point_at 300 20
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

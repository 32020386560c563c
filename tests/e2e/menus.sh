#!/usr/bin/env bash
# The real program under Xvfb, driven by xdotool and checked by the colours of
# screenshots: it opens on the start screen; Windowed, Play, the play window,
# Extras, Help, a page turned, Done, Extras, Credits, Done back to the play
# window, Quit back to the start screen, Exit; the program has ended.
# Usage: menus.sh <program folder> <source folder>
set -euo pipefail

program_dir="${1:?program folder}"
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "menus.sh: $tool is not installed"; exit 1; }
done
[ -x "$program_dir/cavewright" ] || { echo "menus.sh: no program in $program_dir"; exit 1; }

source "$(dirname "$0")/lib/display.sh"
work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# A private copy of the program folder, so the options file starts fresh.
cp -r "$program_dir" "$work/Cavewright"
rm -f "$work/Cavewright/Cavewright.opt"
assets="$work/Cavewright/Assets"

start_xvfb "$work/xvfb.log" || exit 1
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

fail() {
  echo "menus.sh: FAILED: $*"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/cavewright-menus-failure.png" &&
    echo "menus.sh: last screenshot in ${TMPDIR:-/tmp}/cavewright-menus-failure.png"
  [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log"
  [ -f "$work/xvfb.log" ] && sed 's/^/xvfb: /' "$work/xvfb.log"
  exit 1
}

# Polls a check until it holds, for at most 20 seconds.
wait_until() {
  local what="$1"
  shift
  local i
  for i in $(seq 1 100); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  fail "timed out waiting for $what"
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_visible_window() { [ -n "$(visible_window "$1")" ]; }
no_window() { [ -z "$(xdotool search --name "^$1\$" 2>/dev/null | head -1)" ]; }
display_up() { xdotool getdisplaygeometry >/dev/null 2>&1; }

shot() { import -window root "$work/shot.png"; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
asset_pixel() { convert "$assets/$1" -alpha off -format "%[pixel:p{$2,$3}]" info:; }

# Pixels that differ between a w x h region of the screen at (x, y) and the
# same-sized region of an asset picture at (ax, ay).
region_diff() {
  local x="$1" y="$2" w="$3" h="$4" asset="$5" ax="$6" ay="$7"
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/a.png"
  convert "$assets/$asset" -alpha off -crop "${w}x${h}+${ax}+${ay}" +repage "$work/b.png"
  compare -metric AE -fuzz 5% "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}
# Screen region matches the asset region but for at most `limit` pixels
# (the cut corners of a dialog, a lit button).
region_like() {
  shot
  local d
  d="$(region_diff "$1" "$2" "$3" "$4" "$5" "$6" "$7")"
  [ "$d" -le "$8" ]
}
pixel_is() {
  shot
  [ "$(pixel "$1" "$2")" = "$3" ]
}
click() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.1
  xdotool click 1
}

wait_until "the display" display_up

# ---- the start screen ------------------------------------------------------------
start_program "$work/Cavewright" "$work/program.log"
app_pid=$PROGRAM_PID
wait_until "the start screen" has_visible_window "Intro Screen"
intro="$(visible_window "Intro Screen")"
eval "$(xdotool getwindowgeometry --shell "$intro")"
IX="$X" IY="$Y"
# A fresh options file: windowed. The lit indicator at Windowed, the unlit
# picture at Full Screen.
lit="$(asset_pixel IndicatorOn.png 11 11)"
wait_until "Windowed lit" pixel_is $((IX + 92)) $((IY + 117)) "$lit"
[ "$(pixel $((IX + 92)) $((IY + 84)))" = "$(asset_pixel Intro.png 92 84)" ] || fail "Full Screen is lit"
[ -f "$work/Cavewright/Cavewright.opt" ] || fail "no options file was written at start"

click $((IX + 92)) $((IY + 117))  # Windowed, already chosen
click $((IX + 37)) $((IY + 197))  # Play

# ---- the play window -------------------------------------------------------------------
wait_until "the play window" has_visible_window "Cavewright"
wait_until "the start screen to hide" eval '! has_visible_window "Intro Screen"'
play="$(visible_window "Cavewright")"
eval "$(xdotool getwindowgeometry --shell "$play")"
PX="$X" PY="$Y"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "the play window is ${WIDTH}x${HEIGHT}"
wait_until "the empty playfield" region_like $((PX + 80)) $((PY + 60)) 480 360 Original.png 80 60 50

# Extras: the menu centred on the play window, at (160, 137).
click $((PX + 32)) $((PY + 377))
wait_until "the Extras menu" region_like $((PX + 160)) $((PY + 137)) 320 120 Extras.png 0 0 300

# Help: the help window at (80, 60), open on Introduction (the first tab lit).
click $((PX + 160 + 157)) $((PY + 137 + 152))
wait_until "the help window" region_like $((PX + 80)) $((PY + 60)) 480 56 HelpStrip.png 0 0 200
first_tab_x=$((PX + 85)) first_tab_y=$((PY + 60 + 56 + 8))
wait_until "the Introduction page" pixel_is "$first_tab_x" "$first_tab_y" "srgb(205,95,20)"
xdotool key ctrl+Tab
wait_until "the next page" pixel_is "$first_tab_x" "$first_tab_y" "srgb(175,70,7)"

# Done closes the help and the Extras menu with it.
click $((PX + 80 + 449)) $((PY + 60 + 25))
wait_until "the play window after help" region_like $((PX + 80)) $((PY + 60)) 480 360 Original.png 80 60 50

# Extras, Credits (300 x 200 at (170, 140)), Done: straight back to the play window.
click $((PX + 32)) $((PY + 377))
wait_until "the Extras menu again" region_like $((PX + 160)) $((PY + 137)) 320 120 Extras.png 0 0 300
click $((PX + 160 + 217)) $((PY + 137 + 152))
wait_until "the credits" region_like $((PX + 170)) $((PY + 140)) 300 200 Credits.png 0 0 300
click $((PX + 170 + 145)) $((PY + 140 + 167))
wait_until "the play window after the credits" region_like $((PX + 80)) $((PY + 60)) 480 360 Original.png 80 60 50

# Quit: the start screen again, and the play window is gone.
click $((PX + 32)) $((PY + 437))
wait_until "the start screen after Quit" has_visible_window "Intro Screen"
wait_until "the play window to be destroyed" no_window "Cavewright"
intro="$(visible_window "Intro Screen")"
eval "$(xdotool getwindowgeometry --shell "$intro")"
IX="$X" IY="$Y"
wait_until "Windowed still lit" pixel_is $((IX + 92)) $((IY + 117)) "$lit"

# Exit ends the program.
click $((IX + 37)) $((IY + 257))
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until "the program to end" program_ended
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "menus.sh: start screen, play window, Extras, Help, Credits, Quit and Exit all behaved"

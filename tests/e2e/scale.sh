#!/usr/bin/env bash
# The real program under Xvfb on a 1920 x 1080 screen, where windows are
# drawn twice their size: the start screen is 700 x 600 and its Windowed and
# Play buttons work where they are drawn; the play window is 1280 x 960 with
# its corners cut and every pixel a sharp 2 x 2 block; the scaled Play button
# starts a game; a drag moves the window with the pointer; the Extras menu
# and its Credits dialog open and close from their scaled buttons. Then the
# settings file's scale (1) and --scale 2, which wins over it; a scale too large for the screen
# (3) falls back to 2 for the run; --scale 9 is refused.
# Usage: scale.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"

overalls='rgb(60,110,220)'   # only the hero wears blue
assets="$E2E_PROGRAM/Assets"

e2e_start_display 1920x1080
e2e_start_game
intro="$(e2e_wait_window "Intro Screen")"
e2e_geometry "$intro"
[ "$WW" = 700 ] && [ "$WH" = 600 ] || fail "the start screen is ${WW}x${WH}, not 700x600"
grep -q "^scale = auto$" "$E2E_PROGRAM/settings.ini" || fail "no settings.ini with scale = auto beside the options"
e2e_click "$intro" $((2 * 92)) $((2 * 117))     # Windowed
e2e_click "$intro" $((2 * 37)) $((2 * 197))     # Play
play="$(e2e_wait_window "Cavewright")"
e2e_geometry "$play"
[ "$WW" = 1280 ] && [ "$WH" = 960 ] || fail "the play window is ${WW}x${WH}, not 1280x960"
sleep 1

# Sharp pixels: halved and doubled again by sampling, the picture is the same.
e2e_shot "$E2E_TMP/frame.png"
convert "$E2E_TMP/frame.png" -crop "1240x920+$((WX + 20))+$((WY + 20))" +repage "$E2E_TMP/inner.png"
convert "$E2E_TMP/inner.png" -sample 50% -sample 200% "$E2E_TMP/resampled.png"
blurred="$(compare -metric AE "$E2E_TMP/inner.png" "$E2E_TMP/resampled.png" null: 2>&1 || true)"
[ "$blurred" = 0 ] || fail "$blurred pixels are not part of a uniform 2 x 2 block"
colours="$(convert "$E2E_TMP/inner.png" -format '%k' info:)"
[ "$colours" -gt 20 ] || fail "the play window shows only $colours colours"
# The same picture as at scale 1: the frame picture of the empty play window.
convert "$E2E_TMP/inner.png" -sample 50% -crop "460x340+70+50" +repage "$E2E_TMP/half.png"
convert "$assets/Original.png" -alpha off -crop "460x340+80+60" +repage "$E2E_TMP/original.png"
differ="$(compare -metric AE -fuzz 5% "$E2E_TMP/half.png" "$E2E_TMP/original.png" null: 2>&1 | awk '{ printf "%d", $1 }')"
[ "$differ" -le 50 ] || fail "the halved play window differs from Original.png in $differ pixels"
# The outline: the corner is cut (the black screen shows), the top edge is not.
corner="$(convert "$E2E_TMP/frame.png" -format "%[pixel:p{$((WX + 2)),$((WY + 2))}]" info:)"
edge="$(convert "$E2E_TMP/frame.png" -format "%[pixel:p{$((WX + 60)),$((WY + 2))}]" info:)"
[ "$corner" = "srgb(0,0,0)" ] || fail "the window's corner is not cut (it shows $corner)"
[ "$edge" != "srgb(0,0,0)" ] || fail "the window's top edge is cut"

# ---- Play (drawn at (32, 77)) starts a game: the hero shows on row 14 -------------------------
row14="1120x44+$((WX + 142))+$((WY + 2 * (68 + 14 * 22)))"
hero_shown() {
  e2e_shot "$E2E_TMP/hero.png"
  ! e2e_box_empty "$(e2e_colour_box "$E2E_TMP/hero.png" "$row14" "$overalls")"
}
e2e_click "$play" $((2 * 32)) $((2 * 77))
e2e_wait_until "the hero on row 14 after the scaled Play" hero_shown

# ---- a drag of (50, 40) screen pixels moves the window as far ------------------------------------
x0=$WX y0=$WY
xdotool mousemove "$((x0 + 600))" "$((y0 + 40))"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove "$((x0 + 600 + step * 10))" "$((y0 + 40 + step * 8))"
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
e2e_geometry "$play"
[ "$WX" = "$((x0 + 50))" ] && [ "$WY" = "$((y0 + 40))" ] ||
  fail "the window moved to ($WX, $WY), expected ($((x0 + 50)), $((y0 + 40)))"

# ---- Extras (at (32, 377)), then its Credits button and the credits' Done --------------------------
# A w x h dialog at (x, y) of the play window, halved, against its picture.
dialog_shown() {  # x y w h picture limit
  e2e_shot "$E2E_TMP/dialog.png"
  convert "$E2E_TMP/dialog.png" -crop "$((2 * $3))x$((2 * $4))+$((WX + 2 * $1))+$((WY + 2 * $2))" +repage \
    -sample 50% "$E2E_TMP/shown.png"
  convert "$assets/$5" -alpha off -crop "$3x$4+0+0" +repage "$E2E_TMP/want.png"
  local d
  d="$(compare -metric AE -fuzz 5% "$E2E_TMP/shown.png" "$E2E_TMP/want.png" null: 2>&1 | awk '{ printf "%d", $1 }')"
  [ "$d" -le "$6" ]
}
e2e_click "$play" $((2 * 32)) $((2 * 377))
e2e_wait_until "the Extras menu" dialog_shown 160 137 320 120 Extras.png 300
e2e_click "$play" $((2 * (160 + 217))) $((2 * (137 + 152)))
e2e_wait_until "the credits" dialog_shown 170 140 300 200 Credits.png 300
e2e_click "$play" $((2 * (170 + 145))) $((2 * (140 + 167)))
credits_gone() { ! dialog_shown 170 140 300 200 Credits.png 300 && ! dialog_shown 160 137 320 120 Extras.png 300; }
e2e_wait_until "the credits and the menu to close" credits_gone
kill "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null || true
E2E_GAME_PID=""

# ---- the settings file chooses 1; --scale 2 wins over it; a scale too large falls back ------------
sed -i 's/^scale = auto$/scale = 1/' "$E2E_PROGRAM/settings.ini"
intro_size() {  # [program arguments...]  prints the start screen's size
  e2e_start_game "$@"
  e2e_geometry "$(e2e_wait_window "Intro Screen")"
  kill "$E2E_GAME_PID"
  wait "$E2E_GAME_PID" 2>/dev/null || true
  E2E_GAME_PID=""
  echo "${WW}x${WH}"
}
size="$(intro_size)"
[ "$size" = 350x300 ] || fail "with scale = 1 in settings.ini the start screen is $size, not 350x300"
size="$(intro_size --scale 2)"
[ "$size" = 700x600 ] || fail "with --scale 2 the start screen is $size, not 700x600"
# Scale 3 would make a play window of 1920 x 1440, its buttons below the
# screen: this run uses 2, says so, and the setting stays as written.
sed -i 's/^scale = 1$/scale = 3/' "$E2E_PROGRAM/settings.ini"
size="$(intro_size)"
[ "$size" = 700x600 ] || fail "with scale = 3 on 1920 x 1080 the start screen is $size, not 700x600 (scale 2)"
grep -q "scale 3 does not fit the desktop of 1920 x 1080; using scale 2 for this run" "$E2E_TMP/game.log" ||
  fail "no word of the fallback on stderr: $(cat "$E2E_TMP/game.log")"
grep -q "^scale = 3$" "$E2E_PROGRAM/settings.ini" || fail "the setting was changed: $(grep scale "$E2E_PROGRAM/settings.ini")"
status=0
"$E2E_PROGRAM/cavewright" --scale 9 >"$E2E_TMP/bad.log" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q -- "--scale needs auto or a whole number from 1 to 8, not 9" "$E2E_TMP/bad.log" ||
  fail "--scale 9 was not refused with status 2 (status $status: $(cat "$E2E_TMP/bad.log"))"
echo "scale.sh: passed"

#!/usr/bin/env bash
# The text font found the way desktop programs find it, with the real program
# under Xvfb: in a private mount namespace Debian's font folders are hidden
# and the program folder has no Fonts/, so the only Liberation Sans is in a
# folder that fontconfig alone knows (as on a system that keeps it elsewhere). The play window's "Level Map Set"
# caption is then drawn exactly as with the program folder's own copy. With
# no Liberation Sans a message box says which face stands in and the texts
# are still drawn; with no face at all the system's message box says so.
# Skipped (77) where a private mount namespace cannot be made (not root).
# Usage: fonts.sh <program folder> <source folder>
if [ -z "${CW_FONTS_PRIVATE:-}" ]; then
  [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null ||
    { echo "fonts.sh: skipped: no private mount namespace here (needs root)"; exit 77; }
  CW_FONTS_PRIVATE=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib/x11.sh" "$1"
# A game held by the system's modal message box does not answer SIGTERM.
trap '[ -n "$E2E_GAME_PID" ] && kill -KILL "$E2E_GAME_PID" 2>/dev/null; e2e_cleanup' EXIT

# Each run's fonts: a fontconfig configuration of its own naming one folder.
fonts_from() {  # FOLDER
  mkdir -p "$E2E_TMP/fc-cache"
  cat >"$E2E_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$1</dir>
  <cachedir>$E2E_TMP/fc-cache</cachedir>
</fontconfig>
CONF
  rm -rf "$E2E_TMP/fc-cache"/*
  export FONTCONFIG_FILE="$E2E_TMP/fonts.conf"
}
caption="180x14"
# The caption's part of a screenshot of the play window.
caption_shot() {  # OUT
  e2e_shot "$E2E_TMP/frame.png"
  convert "$E2E_TMP/frame.png" -crop "$caption+$((WX + 410))+$((WY + 32))" +repage "$1"
}
amber='rgb(247,179,38)'
quit_game() {
  kill -TERM "$E2E_GAME_PID"
  e2e_wait_exit
}

e2e_start_display
# The caption drawn with the program folder's fonts.
e2e_open_play_window
sleep 1
caption_shot "$E2E_TMP/own.png"
share="$(e2e_colour_share "$E2E_TMP/own.png" "$caption+0+0" "$amber")"
awk -v s="$share" 'BEGIN { exit !(s > 0.08) }' || fail "no map set caption with the program folder's fonts"
quit_game

# Liberation Sans only where fontconfig is told to look.
mkdir -p "$E2E_TMP/liberation" "$E2E_TMP/standin" "$E2E_TMP/none" "$E2E_TMP/hidden"
cp "$E2E_PROGRAM"/Fonts/*.ttf "$E2E_TMP/liberation/"
rm -rf "$E2E_PROGRAM/Fonts"
for dir in /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation; do
  [ -d "$dir" ] && { mount --bind "$E2E_TMP/hidden" "$dir" || fail "cannot hide $dir"; }
done
# (Nor is it where the big distributions keep it, which the game looks at first.)
for dir in /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation /usr/share/fonts/liberation-sans \
  /usr/share/fonts/liberation /usr/share/fonts/truetype; do
  [ ! -e "$dir/LiberationSans-Regular.ttf" ] || fail "the system's Liberation Sans is still seen in $dir"
done
fonts_from "$E2E_TMP/liberation"
e2e_open_play_window
sleep 1
caption_shot "$E2E_TMP/fontconfig.png"
[ "$(compare -metric AE "$E2E_TMP/own.png" "$E2E_TMP/fontconfig.png" null: 2>&1 || true)" = 0 ] ||
  fail "the caption found through fontconfig is not drawn as with the program folder's fonts"
! grep -q "font" "$E2E_TMP/game.log" || fail "the game complained about the fonts: $(cat "$E2E_TMP/game.log")"
quit_game

# No Liberation Sans: another face stands in, the player is told, and the
# texts are drawn.
standin="$(env -u FONTCONFIG_FILE fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)"
if [ -f "$standin" ] && [[ "$standin" == *DejaVuSans* ]]; then
  cp "$standin" "$E2E_TMP/standin/"
  fonts_from "$E2E_TMP/standin"
  e2e_start_game
  intro="$(e2e_wait_window "Intro Screen")"
  e2e_wait_until "the stand-in face named" grep -q "Liberation Sans was not found, so the texts are drawn in DejaVu Sans" "$E2E_TMP/game.log"
  e2e_geometry "$intro"
  # The message box over the start screen (its middle is no longer the start picture).
  e2e_wait_until "the message box" bash -c "
    import -window root '$E2E_TMP/boxed.png' &&
    convert '$E2E_TMP/boxed.png' -crop 120x40+$((WX + WW / 2 - 60))+$((WY + WH / 2 - 20)) +repage '$E2E_TMP/shown.png' &&
    convert '$E2E_PROGRAM/Assets/Intro.png' -crop 120x40+$((WW / 2 - 60))+$((WH / 2 - 20)) +repage '$E2E_TMP/asset.png' &&
    [ \"\$(compare -metric AE '$E2E_TMP/shown.png' '$E2E_TMP/asset.png' null: 2>&1)\" != 0 ]"
  xdotool key --window "$intro" Return
  sleep 0.5
  e2e_click "$intro" 92 117     # Windowed
  e2e_click "$intro" 37 197     # Play
  play="$(e2e_wait_window "Cavewright")"
  e2e_geometry "$play"
  sleep 1
  caption_shot "$E2E_TMP/standin.png"
  share="$(e2e_colour_share "$E2E_TMP/standin.png" "$caption+0+0" "$amber")"
  awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || fail "no map set caption in the stand-in face (amber share $share)"
  quit_game
fi

# No face at all: the system's message box tells the player, over the start screen.
fonts_from "$E2E_TMP/none"
e2e_start_game
e2e_wait_window "Intro Screen" >/dev/null
e2e_wait_until "the missing font named" grep -q "No font was found, so the game's texts cannot be shown" "$E2E_TMP/game.log"
# (Its caption is in UTF-8 alone, which xdotool does not search.)
system_box() { xwininfo -root -children | awk '/"Cavewright": \(\)/ { print $1 }'; }
e2e_wait_until "the system's message box" bash -c "[ -n \"\$(xwininfo -root -children | grep -F '\"Cavewright\": ()')\" ]"
box="$(system_box)"
# Its OK (Enter) lets the game go on.
xdotool windowfocus "$box" key Return
e2e_wait_until "the system's message box closed" bash -c "! xwininfo -root -children | grep -qF '\"Cavewright\": ()'"
kill -0 "$E2E_GAME_PID" || fail "the game ended after the message"
quit_game
echo "fonts.sh: passed"

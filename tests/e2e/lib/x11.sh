# Shared helpers of the end-to-end tests: a private Xvfb display, a private
# copy of the program folder, windows found by caption, screenshots read by
# pixel. Sourced by the tests; $1 is the program folder.
set -euo pipefail

E2E_PROGRAM_SOURCE="$1"
E2E_TMP="$(mktemp -d)"
E2E_PROGRAM="$E2E_TMP/Cavewright"
cp -r "$E2E_PROGRAM_SOURCE" "$E2E_PROGRAM"
rm -f "$E2E_PROGRAM/Cavewright.opt"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
E2E_GAME_PID=""
e2e_cleanup() {
  [ -n "$E2E_GAME_PID" ] && { kill "$E2E_GAME_PID" 2>/dev/null; wait "$E2E_GAME_PID" 2>/dev/null; } || true
  stop_xvfb
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # Keep the screenshots for a look at what went wrong.
  local keep="${TMPDIR:-/tmp}/cavewright-e2e-failure"
  rm -rf "$keep" && mkdir -p "$keep" && cp "$E2E_TMP"/*.png "$keep"/ 2>/dev/null &&
    echo "screenshots kept in $keep" >&2
  [ -f "$E2E_TMP/game.log" ] && { echo "--- game output (its last 200 lines):" >&2; tail -n 200 "$E2E_TMP/game.log" >&2; }
  exit 1
}

# Starts Xvfb on a free display number (1024x768 unless a size is given).
e2e_start_display() {  # [WIDTHxHEIGHT]
  start_xvfb "$E2E_TMP/xvfb.log" "${1:-}" || fail "Xvfb did not start"
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
}

e2e_start_game() {  # [program arguments...]
  start_program "$E2E_PROGRAM" "$E2E_TMP/game.log" "$@"
  E2E_GAME_PID=$PROGRAM_PID
}

# Starts the game, chooses Windowed and Play on the start screen, and waits
# for the play window: sets intro, play and its geometry (WX, WY, WW, WH).
e2e_open_play_window() {  # [program arguments...]
  e2e_start_game "$@"
  intro="$(e2e_wait_window "Intro Screen")"
  e2e_click "$intro" 92 117     # Windowed
  e2e_click "$intro" 37 197     # Play
  play="$(e2e_wait_window "Cavewright")"
  e2e_geometry "$play"
}

# The id of a visible window of process $1 whose caption is exactly $2, or
# nothing. (Without --all xdotool finds the windows that match the process
# or the caption, another copy's among them.)
e2e_window_of_pid() {  # PID NAME
  xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n1 || true
}

# Waits up to 20 s for a visible window whose caption is exactly $1, of
# process $2 (the game started last when not given); prints its id.
e2e_wait_window() {  # NAME [PID]
  local id="" pid="${2:-$E2E_GAME_PID}"
  for _ in $(seq 1 200); do
    id="$(e2e_window_of_pid "$pid" "$1")"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no window \"$1\" within 20 s"
}

# Window position: sets WX, WY; size: WW, WH.
e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# Clicks at a point given relative to the window's top-left.
e2e_click() {
  e2e_geometry "$1"
  xdotool mousemove "$((WX + $2))" "$((WY + $3))"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

e2e_shot() { import -window root "$1"; }

# Writes a two-level set's text to $1: in each level the hero starts on the
# top row beside the only chest, so one step right takes it and the next
# leaves the level.
e2e_write_top_set() {
  local empty="............................" floor="============================" start
  {
    for start in "C\$.........................." ".C\$........................."; do
      echo "level"
      echo "$start"
      echo "$floor"
      for _ in $(seq 2 14); do echo "$empty"; done
      echo "$floor"
    done
  } >"$1"
}

# The hero on the playfield's top row (only he wears blue), in the play
# window at WX, WY: the start tile shows him while the iris opens, and once
# the level is ready he blinks.
e2e_top_row_hero_box() {
  e2e_shot "$E2E_TMP/ready.png"
  e2e_colour_box "$E2E_TMP/ready.png" "560x22+$((WX + 71))+$((WY + 68))" 'rgb(60,110,220)'
}
e2e_hero_shown() { ! e2e_box_empty "$(e2e_top_row_hero_box)"; }
e2e_hero_hidden() { e2e_box_empty "$(e2e_top_row_hero_box)"; }

# (White pixels of the picture itself are first made black, so that only the
# colour asked for ends up white.)
# Fraction (0..1) of the pixels in rect W x H + X + Y of a picture within
# 4% of colour "rgb(r,g,b)".
e2e_colour_share() {
  convert "$1" -crop "$2" +repage -fill black -opaque white -fuzz 4% -fill white -opaque "$3" -fill black +opaque white \
    -colorspace gray -format '%[fx:mean]' info:
}

# Bounding box "WxH+X+Y" of the pixels of a colour within a rect; "0x0+..."
# when there are none (see e2e_box_empty).
e2e_colour_box() {
  convert "$1" -crop "$2" +repage -fill black -opaque white -fuzz 3% -fill white -opaque "$3" -fill black +opaque white \
    -format '%@' info: 2>/dev/null
}

e2e_box_empty() { case "$1" in 0x0*) return 0 ;; *) return 1 ;; esac; }

# Pixels (more than 5 % off) by which the rect W x H at X, Y of the window
# at WX, WY differs from the rect at AX, AY of a picture of the program's
# Assets; region_like / region_unlike: at most / more than LIMIT.
region_diff() {  # X Y W H ASSET AX AY
  local x="$1" y="$2" w="$3" h="$4" asset="$5" ax="$6" ay="$7"
  e2e_shot "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage "$E2E_TMP/a.png"
  convert "$E2E_PROGRAM/Assets/$asset" -alpha off -crop "${w}x${h}+${ax}+${ay}" +repage "$E2E_TMP/b.png"
  compare -metric AE -fuzz 5% "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}
region_like() { [ "$(region_diff "$@")" -le "$8" ]; }    # X Y W H ASSET AX AY LIMIT
region_unlike() { [ "$(region_diff "$@")" -gt "$8" ]; }  # X Y W H ASSET AX AY LIMIT

# True when the rect is identical in two pictures.
e2e_same_rect() {
  convert "$1" -crop "$3" +repage "$E2E_TMP/a.png"
  convert "$2" -crop "$3" +repage "$E2E_TMP/b.png"
  [ "$(compare -metric AE "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 || true)" = "0" ]
}

# The self-closing notice, centred over the play window at WX, WY: true
# while its brown ground shows under its text.
e2e_notice_shown() {
  e2e_shot "$E2E_TMP/notice.png"
  local s
  s="$(e2e_colour_share "$E2E_TMP/notice.png" "100x6+$((WX + 270))+$((WY + 256))" 'rgb(175,70,7)')"
  awk -v s="$s" 'BEGIN { exit !(s > 0.9) }'
}
# Waits for the notice $1 to show and then to close itself (clicks while it
# is up are not for the window under it).
e2e_wait_notice_over() {  # WHAT
  e2e_wait_until "$1" e2e_notice_shown
  e2e_wait_until "$1 to close" eval '! e2e_notice_shown'
}

# Clicks Quit on play window $1 and waits for the start screen; prints its
# id. While a game runs Quit is refused with a notice; a game about to end
# by itself (a saved one ends a moment after its notice has closed) is
# given that moment: once the refusal has closed, Quit is clicked again.
e2e_quit_to_start() {  # PLAY_WINDOW
  local try id
  for try in 1 2 3; do
    e2e_click "$1" 32 437
    for _ in $(seq 1 100); do
      id="$(e2e_window_of_pid "$E2E_GAME_PID" "Intro Screen")"
      [ -n "$id" ] && { echo "$id"; return 0; }
      e2e_notice_shown && break
      sleep 0.2
    done
    e2e_wait_until "the notice after Quit to close" eval '! e2e_notice_shown'
  done
  fail "Quit did not return to the start screen"
}

# Polls a command until it succeeds, for at most 20 s.
e2e_wait_until() {
  local what="$1"
  shift
  for _ in $(seq 1 100); do
    "$@" && return 0
    sleep 0.2
  done
  fail "timed out waiting for $what"
}

# Builds the sender of the window manager's close request (lib/wm-close.c).
e2e_wm_close_ready() {
  [ -x "$E2E_TMP/wm-close" ] ||
    cc -O -o "$E2E_TMP/wm-close" "$(dirname "${BASH_SOURCE[0]}")/wm-close.c" -lX11 || fail "cannot build wm-close"
}

# Sends window $1 the window manager's close request (WM_DELETE_WINDOW).
e2e_wm_close() {
  e2e_wm_close_ready
  "$E2E_TMP/wm-close" "$1" || fail "cannot send the close request to window $1"
}

# True when the 18 x 16 digit at (x, y) of the play window in screenshot $1
# shows digit $2 (cut from the program's own Digits.png).
e2e_digit_is() {
  convert "$E2E_PROGRAM/Assets/Digits.png" -crop "18x16+$(($2 * 18))+0" +repage "$E2E_TMP/digit.png"
  convert "$1" -crop "18x16+$((WX + $3))+$((WY + $4))" +repage "$E2E_TMP/shown.png"
  [ "$(compare -metric AE "$E2E_TMP/digit.png" "$E2E_TMP/shown.png" null: 2>&1 || true)" = "0" ]
}

# True when the play window's digits at x, y = 444 read $2 (e.g. 0001750).
e2e_digits_are() {
  local shot="$1" text="$2" x="$3" i
  for ((i = 0; i < ${#text}; i++)); do
    e2e_digit_is "$shot" "${text:i:1}" "$((x + 18 * i))" 444 || return 1
  done
}

# The sanitizer's reports in the game's output, if any.
e2e_sanitizer_reports() {
  grep -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Undefined|Leak)" "$E2E_TMP/game.log" || true
}

e2e_wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$E2E_GAME_PID" 2>/dev/null || { E2E_GAME_PID=""; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# The window's class (both names of WM_CLASS) is $2, the menu entry's id by
# which a desktop matches the window to the entry, and the window carries the
# menu's icon at the sizes a desktop picks from (_NET_WM_ICON).
e2e_window_identity() {  # WINDOW ID
  local class icon
  class="$(xprop -id "$1" WM_CLASS)"
  [ "$class" = "WM_CLASS(STRING) = \"$2\", \"$2\"" ] || fail "window $1 has the class: $class"
  icon="$(xprop -id "$1" _NET_WM_ICON)"
  local n
  for n in 16 32 48 64 128; do
    grep -q "Icon ($n x $n)" <<<"$icon" || fail "window $1 has no $n x $n icon: $(grep -o 'Icon ([0-9]* x [0-9]*)' <<<"$icon" | tr '\n' ' ')"
  done
}

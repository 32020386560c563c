#!/usr/bin/env bash
# Measures the running game: the real program (Release build) under Xvfb,
# driven by xdotool, its CPU time (/proc/PID/stat utime + stime) and resident
# memory (/proc/PID/status VmRSS) over PHASE_SECONDS in each of: the start
# screen, the play window with no game, the Extras menu over it, a level
# waiting for its first move, a game paused with the Pause button after a
# first move, a game at speed 5 (the recorded solution of a long level,
# replayed frame for frame), and the reference program
# (scripts/perf-reference.cpp, built here) under the same display and load,
# to which every CPU figure is given as a ratio; at each of SCALES; the
# time from start to the first window and from Play to the play window's
# first picture; and the frame pacing at speed 5. The times and the frames
# come from the program's own trace (CAVEWRIGHT_TRACE, platform/Trace.h).
# Every figure is the median of RUNS runs; the result is a Markdown table.
#
# Usage: scripts/perf.sh [BUILD_DIR]          (default: build, built if needed;
#                                              or a program folder, as it is)
#        scripts/perf.sh --instructions [BUILD_DIR]   (instruction counts under
#                                              callgrind: start, Play, a frame)
#        scripts/perf.sh --parse TRACE PHASES  (the figures of one trace)
# Settings: RUNS (3), PHASE_SECONDS (30), STARTS (3 extra start-ups a run),
#           AUDIO (the SDL audio driver, dummy), SCALES (1 2), SCREEN (Xvfb's
#           at scale 1, 1024x768), SCREEN2 (at scale 2, 1920x1080),
#           KEEP (a folder that keeps the traces and the raw figures).
# It is a measuring tool, not a test: the figures depend on the machine and
# on whatever else runs on it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# ---- the trace -------------------------------------------------------------------------------
# Prints "key value" lines for one run, from a trace (lines "<ns> <event>
# [detail]") and a phase file ("<ns> begin|end <name>"), both CLOCK_MONOTONIC:
#   start_ms     launch (the "exec" line) to the first picture of any window
#   code_ms      the program's own start ("start") to that picture
#   play_ms      "play" to the first picture of the window "Cavewright" after it
#   frames       frames that began inside the phase "game"
#   interval_ms  their mean interval; speed_ms the interval they ran at
#   late_pct     the share of frames that began more than half an interval after
#                they were due, a frame being due an interval after the one before
parse_trace() {
  awk '
    FILENAME == ARGV[1] { if ($2 == "begin" && $3 == "game") gb = $1; if ($2 == "end" && $3 == "game") ge = $1; next }
    $2 == "exec" && !exec { exec = $1 }
    $2 == "start" && !start { start = $1 }
    $2 == "picture" && !first { first = $1 }
    $2 == "play" && !play { play = $1 }
    $2 == "picture" && $3 == "Cavewright" && play && !played { played = $1 }
    $2 == "frame" { ts[n] = $1; iv[n] = $3; n++ }
    END {
      if (exec && first) printf "start_ms %.1f\n", (first - exec) / 1e6
      if (start && first) printf "code_ms %.1f\n", (first - start) / 1e6
      if (play && played) printf "play_ms %.1f\n", (played - play) / 1e6
      if (!gb || !ge) exit
      m = 0; late = 0
      for (i = 0; i < n; i++) {
        if (ts[i] < gb || ts[i] > ge) continue
        if (m == 0) { t0 = ts[i]; speed = iv[i] }
        else if ((ts[i] - prev) / 1e6 > 1.5 * iv[i]) late++
        prev = ts[i]; m++
      }
      if (m < 2) exit
      printf "frames %d\nspeed_ms %d\ninterval_ms %.3f\nlate_pct %.2f\n", m, speed, (prev - t0) / 1e6 / (m - 1), 100 * late / (m - 1)
    }' "$2" "$1"
}

if [ "${1:-}" = "--parse" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --parse TRACE PHASES" >&2; exit 2; }
  parse_trace "$2" "$3"
  exit 0
fi
instructions=0
if [ "${1:-}" = "--instructions" ]; then
  instructions=1
  shift
fi

RUNS="${RUNS:-3}"
PHASE_SECONDS="${PHASE_SECONDS:-30}"
STARTS="${STARTS:-3}"
AUDIO="${AUDIO:-dummy}"
SCREEN="${SCREEN:-1024x768}"     # the screen at scale 1
SCREEN2="${SCREEN2:-1920x1080}"  # at scale 2 and more
SCALES="${SCALES:-1 2}"
build="${1:-$root/build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

for tool in Xvfb xdotool perl awk; do
  command -v "$tool" >/dev/null || { echo "perf.sh needs $tool" >&2; exit 2; }
done
if [ -x "$build/cavewright" ]; then
  program="$build"              # a program folder, measured as it is
else
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
    echo "warning: $build is not a Release build" >&2
  cmake --build "$build" --target cavewright program_folder >/dev/null
  program="$build/Cavewright"
fi

solution="$root/levels/solutions/Cavewright/047-s1.txt"   # 3050 frames: 61 s at speed 5
[ -f "$solution" ] || { echo "perf.sh: no recorded solution $solution" >&2; exit 2; }

work="$(mktemp -d)"
# The reference program (scripts/perf-reference.cpp), built for this run.
# shellcheck disable=SC2046
c++ -O2 -o "$work/perf-reference" "$root/scripts/perf-reference.cpp" $(pkg-config --cflags --libs sdl2 SDL2_mixer) ||
  { echo "perf.sh: cannot build the reference program" >&2; exit 2; }
# shellcheck disable=SC2046
c++ -O2 -o "$work/perf-start" "$root/scripts/perf-start.cpp" $(pkg-config --cflags --libs sdl2) ||
  { echo "perf.sh: cannot build the start's reference program" >&2; exit 2; }
source "$root/tests/e2e/lib/display.sh"
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; wait "$GAME_PID" 2>/dev/null || true; fi
  stop_xvfb
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp -r "$work"/. "$KEEP"/; fi
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e 'printf "%.0f\n", clock_gettime(CLOCK_MONOTONIC) * 1e9'; }
clk_tck="$(getconf CLK_TCK)"

# Starts the program in the program folder $1 with the trace $2 and the
# arguments that follow; the launcher writes the moment it starts it. The
# array RUNNER, when set, goes before the program (valgrind).
RUNNER=()
launch() {
  local folder="$1" trace="$2"
  shift 2
  (cd "$folder" && CAVEWRIGHT_TRACE="$trace" SDL_AUDIODRIVER="$AUDIO" exec perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC \
    -e 'open(my $f, ">>", $ENV{CAVEWRIGHT_TRACE}) or die; printf $f "%.0f exec\n", clock_gettime(CLOCK_MONOTONIC) * 1e9; close $f; exec @ARGV or die' \
    "${RUNNER[@]}" ./cavewright "$@") >>"$work/game.log" 2>&1 &
  GAME_PID=$!
}

stop_game() {
  [ -n "$GAME_PID" ] || return 0
  kill -TERM "$GAME_PID" 2>/dev/null || true   # SDL turns it into a quit: the trace is closed
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
}

die() {
  echo "perf.sh: $*" >&2
  tail -n 20 "$work/game.log" >&2 || true
  exit 1
}

# Waits up to 60 s for a visible window captioned exactly $1; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 600); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || die "the program ended while waiting for \"$1\""
    sleep 0.1
  done
  die "no window \"$1\" within 60 s"
}

# Points of a window are given in its own picture's coordinates (the picture
# is $2 pixels wide): whatever the window's scale, the pointer goes to the
# middle of that picture pixel on the screen.
point() {  # WINDOW PICTURE_WIDTH X Y
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local scale=$((WIDTH / $2))
  [ "$scale" -ge 1 ] || scale=1
  xdotool mousemove "$((X + $3 * scale + scale / 2))" "$((Y + $4 * scale + scale / 2))"
}
click() {  # WINDOW PICTURE_WIDTH X Y
  point "$@"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

# Measures the program for PHASE_SECONDS: prints "cpu_NAME percent" and
# "rss_NAME kB" (the largest VmRSS of one sample a second), and writes the
# phase's bounds to the phase file. $3, when given, runs every 10 s.
phase() {  # NAME PHASEFILE [COMMAND]
  local name="$1" phases="$2" nudge="${3:-}" t0 c0 t1 c1 rss=0 r i
  read_cpu() { sed 's/.*) //' "/proc/$GAME_PID/stat" | awk '{print $12 + $13}'; }
  echo "$(now_ns) begin $name" >>"$phases"
  t0="$(now_ns)"
  c0="$(read_cpu)"
  for ((i = 1; i <= PHASE_SECONDS; i++)); do
    sleep 1
    kill -0 "$GAME_PID" 2>/dev/null || die "the program ended during \"$name\""
    r="$(awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status")"
    [ "$r" -gt "$rss" ] && rss=$r
    if [ -n "$nudge" ] && [ $((i % 10)) -eq 0 ]; then $nudge; fi
  done
  c1="$(read_cpu)"
  t1="$(now_ns)"
  echo "$t1 end $name" >>"$phases"
  awk -v c="$((c1 - c0))" -v hz="$clk_tck" -v t="$((t1 - t0))" -v n="$name" \
    'BEGIN { printf "cpu_%s %.3f\n", n, 100 * c / hz / (t / 1e9) }'
  echo "rss_$name $rss"
}

# One run at scale $2 on a screen of $3: every phase of the game, then the
# reference program for as long, under the same display and load.
one_run() {  # RUN SCALE SCREEN
  local run="$1" scale="$2" screen="$3" dir="$work/run$1-s$2" prog intro play i
  mkdir -p "$dir"
  prog="$dir/Cavewright"
  cp -r "$program" "$prog"
  rm -f "$prog/Cavewright.opt"    # a first start: windowed, music off, speed 3
  export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
  start_xvfb "$dir/xvfb.log" "$screen" || die "Xvfb did not start"
  unset SDL_VIDEODRIVER

  # The start screen, the play window with no game, the Extras menu over it,
  # a level waiting for its first move, a game paused with the Pause button
  # after a first move.
  launch "$prog" "$dir/ui.trace" --scale "$scale"
  intro="$(wait_window "Intro Screen")"
  point "$intro" 350 250 150        # over no button; the window keeps the focus
  sleep 2
  nudge_intro() { point "$intro" 350 $((250 + RANDOM % 20)) 150; }   # not left alone
  phase start_screen "$dir/ui.phases" nudge_intro
  click "$intro" 350 92 117         # Windowed
  click "$intro" 350 37 197         # Play
  play="$(wait_window "Cavewright")"
  point "$play" 640 320 240         # the middle of the playfield
  sleep 0.5
  xdotool key KP_Add KP_Add         # speed 5, kept in the options file
  sleep 2
  phase no_game "$dir/ui.phases"
  click "$play" 640 32 377          # Extras
  point "$play" 640 320 20          # over the title band, no button of the menu
  sleep 1
  phase extras "$dir/ui.phases"
  xdotool key Escape                # closes the menu
  sleep 1
  click "$play" 640 32 77           # Play: a new game
  point "$play" 640 320 240
  sleep 3                           # the iris opens in 1.3 s at speed 5
  phase waiting "$dir/ui.phases"
  xdotool key Right                 # the first move
  sleep 0.5
  click "$play" 640 32 137          # Pause
  point "$play" 640 320 240
  sleep 1
  phase paused "$dir/ui.phases"
  stop_game

  # A game at speed 5: a recorded solution replayed on its level.
  launch "$prog" "$dir/game.trace" --scale "$scale" --replay "$solution" --level 47 --set Cavewright --seed 1
  play="$(wait_window "Cavewright")"
  point "$play" 640 320 240
  sleep 2
  phase game "$dir/game.phases"
  stop_game

  # The reference program, under the same display and load.
  (SDL_AUDIODRIVER=dummy exec "$work/perf-reference") >>"$work/game.log" 2>&1 &
  GAME_PID=$!
  wait_window "Reference" >/dev/null
  sleep 1
  phase reference "$dir/ref.phases"
  stop_game

  # More start-ups for the start time.
  for ((i = 1; i <= STARTS; i++)); do
    launch "$prog" "$dir/start$i.trace" --scale "$scale"
    wait_window "Intro Screen" >/dev/null
    sleep 0.5
    stop_game
  done
  stop_xvfb

  parse_trace "$dir/ui.trace" "$dir/ui.phases" | grep -E '^(start|code|play)_ms'
  parse_trace "$dir/game.trace" "$dir/game.phases" | grep -vE '^(start|code|play)_ms'
  for ((i = 1; i <= STARTS; i++)); do
    parse_trace "$dir/start$i.trace" /dev/null | grep -E '^(start|code)_ms' || true
  done
}

# Instruction counts under callgrind, which do not depend on the machine's
# load, at each of SCALES: from the start to the start screen's first
# picture, beside the minimal SDL program showing one window of that size
# (scripts/perf-start.cpp, reading the game's short compose table as the
# game does) counted in the same run on the same display;
# from Play to the play window's first picture (with the first frame or
# two); and, at scale 1, a frame of the replayed game at speed 5. Prints a
# Markdown table.
count_instructions() {
  local dir="$work/count" prog intro play f0 f1 n scale screen ref
  mkdir -p "$dir"
  prog="$dir/Cavewright"
  cp -r "$program" "$prog"
  rm -f "$prog/Cavewright.opt"
  export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
  unset SDL_VIDEODRIVER
  RUNNER=(valgrind --tool=callgrind "--callgrind-out-file=$dir/cg.%p")
  dumped() {  # prints the total of dump $1 of process $2 (the game's)
    local file="$dir/cg.${2:-$GAME_PID}${1:+.$1}"
    for _ in $(seq 1 100); do
      [ -f "$file" ] && grep -q '^totals:' "$file" && { awk '/^totals:/ {print $2}' "$file"; return 0; }
      sleep 0.2
    done
    die "callgrind wrote no $file"
  }
  seen() { grep -q "$1" "$2" 2>/dev/null; }
  wait_seen() {  # PATTERN FILE
    for _ in $(seq 1 600); do seen "$1" "$2" && return 0; sleep 0.2; done
    die "no \"$1\" in $2"
  }
  : >"$dir/counts"
  for scale in $SCALES; do
    screen="$SCREEN"
    [ "$scale" -ge 2 ] && screen="$SCREEN2"
    start_xvfb "$dir/xvfb.log" "$screen" || die "Xvfb did not start"
    rm -f "$dir/ui.trace"
    launch "$prog" "$dir/ui.trace" --scale "$scale"
    wait_seen "picture Intro Screen" "$dir/ui.trace"
    intro="$(wait_window "Intro Screen")"
    callgrind_control -d "$GAME_PID" >/dev/null 2>&1
    echo "start $scale $(dumped 1)" >>"$dir/counts"
    click "$intro" 350 92 117         # Windowed
    point "$intro" 350 37 197
    sleep 2
    callgrind_control -z "$GAME_PID" >/dev/null 2>&1
    xdotool click 1                   # Play
    wait_seen "picture Cavewright" "$dir/ui.trace"
    callgrind_control -d "$GAME_PID" >/dev/null 2>&1
    dumped 2 >/dev/null
    # The dump holds the frames that ran until it was taken: the click's own
    # share is its handler's (the play window made, its pictures and sounds
    # loaded, shown); the first picture adds one frame.
    echo "play $scale $(callgrind_annotate --inclusive=yes "$dir/cg.$GAME_PID.2" 2>/dev/null |
      awk '/TfrmIntro::pbPlayClick\(\)/ { gsub(",", "", $1); print $1; exit }')" >>"$dir/counts"
    play="$(wait_window "Cavewright")"
    point "$play" 640 320 240
    xdotool key KP_Add KP_Add         # speed 5, kept in the options file
    sleep 2
    stop_game
    # The minimal program: the start screen's window at this scale.
    # (With the game's own short compose table, as the game points X at it:
    # both open the same input method.)
    (SDL_AUDIODRIVER="$AUDIO" XCOMPOSEFILE="$prog/Assets/Compose" exec valgrind --tool=callgrind "--callgrind-out-file=$dir/ref.%p" \
      "$work/perf-start" "$((350 * scale))x$((300 * scale))") >"$dir/ref.out" 2>>"$work/game.log" &
    ref=$!
    wait_seen "^shown" "$dir/ref.out"
    callgrind_control -d "$ref" >/dev/null 2>&1
    local file="$dir/ref.$ref.1"
    for _ in $(seq 1 100); do [ -f "$file" ] && grep -q '^totals:' "$file" && break; sleep 0.2; done
    echo "reference $scale $(awk '/^totals:/ {print $2}' "$file")" >>"$dir/counts"
    kill -TERM "$ref" 2>/dev/null || true
    wait "$ref" 2>/dev/null || true
    stop_xvfb
  done

  start_xvfb "$dir/xvfb.log" "$SCREEN" || die "Xvfb did not start"
  launch "$prog" "$dir/game.trace" --scale 1 --replay "$solution" --level 47 --set Cavewright --seed 1
  play="$(wait_window "Cavewright")"
  point "$play" 640 320 240
  sleep 20                          # past the iris, even at valgrind's pace
  callgrind_control -z "$GAME_PID" >/dev/null 2>&1
  f0="$(grep -c ' frame ' "$dir/game.trace" || true)"
  sleep "$PHASE_SECONDS"
  callgrind_control -d "$GAME_PID" >/dev/null 2>&1
  n="$(dumped 1)"
  f1="$(grep -c ' frame ' "$dir/game.trace" || true)"
  echo "frame 1 $((n / (f1 > f0 ? f1 - f0 : 1))) $((f1 - f0))" >>"$dir/counts"
  stop_game
  stop_xvfb
  awk '
    function m(v) { return sprintf("%.1f M", v / 1e6) }
    $1 == "start" { s[$2] = $3; scales[++ns] = $2 } $1 == "play" { p[$2] = $3 } $1 == "reference" { r[$2] = $3 }
    $1 == "frame" { f = $3; n = $4 }
    END {
      print "| instructions (callgrind) | scale | the game | the minimal SDL program | ratio |"
      print "|---|---|---|---|---|"
      for (i = 1; i <= ns; i++) {
        k = scales[i]
        printf "| start to the first window | %s | %s | %s | %.2f |\n", k, m(s[k]), m(r[k]), (r[k] > 0 ? s[k] / r[k] : 0)
      }
      for (i = 1; i <= ns; i++) {
        k = scales[i]
        printf "| Play to the play window'"'"'s first picture (the click'"'"'s handler) | %s | %s | | |\n", k, m(p[k])
      }
      printf "| a frame of a game at speed 5 (mean of %d) | 1 | %.2f M | | |\n", n, f / 1e6
    }' "$dir/counts"
}

if [ "$instructions" = 1 ]; then
  command -v valgrind >/dev/null || { echo "perf.sh --instructions needs valgrind" >&2; exit 2; }
  count_instructions
  exit 0
fi

# The median of a key's values and the values themselves.
median() {
  awk -v k="$1" '$1 == k { v[n++] = $2 } END {
    if (!n) { print "-"; exit }
    for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    m = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
    printf "%s", m
  }' "$work/figures.txt"
}
values() { awk -v k="$1" '$1 == k { printf "%s%s", (n++ ? ", " : ""), $2 }' "$work/figures.txt"; }
mb() { awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'; }
mbs() { values "$1" | awk -F', ' '{ for (i = 1; i <= NF; i++) printf "%s%.1f", (i > 1 ? ", " : ""), $i / 1024 }'; }
cpu_row() {  # KEY TEXT AIM
  echo "| CPU, $2 | $3 | $(median "cpu_$1") % ($(values "cpu_$1")) | $(median "ratio_$1") ($(values "ratio_$1")) |"
}

table() {  # SCALE SCREEN
  local speed
  speed="$(median speed_ms)"
  cat <<TABLE
Scale $1 (Xvfb $2):

| measured | aim | median (runs) | ratio to the reference (runs) |
|---|---|---|---|
$(cpu_row game "a replayed game at speed 5" "at most 1.1x the reference")
$(cpu_row waiting "the level waiting for the first move" "under 1 %")
$(cpu_row paused "paused with the Pause button after a first move" "under 0.2 %")
$(cpu_row no_game "the play window with no game" "under 0.2 %")
$(cpu_row extras "the Extras menu open over it" "under 0.5 %")
$(cpu_row start_screen "the start screen" "")
| CPU, the reference program | | $(median cpu_reference) % ($(values cpu_reference)) | 1 |
| resident memory, a game at speed 5, music off | under 32 MB | $(mb "$(median rss_game)") MiB ($(mbs rss_game)) | |
| resident memory, paused / no game / Extras / start screen | | $(mb "$(median rss_paused)") / $(mb "$(median rss_no_game)") / $(mb "$(median rss_extras)") / $(mb "$(median rss_start_screen)") MiB | |
| start to the first window | | $(median start_ms) ms ($(values start_ms)) | |
| Play to the play window's first picture | | $(median play_ms) ms ($(values play_ms)) | |
| mean frame interval at speed 5 | within 0.5 % of ${speed} ms | $(median interval_ms) ms ($(values interval_ms)) | |
| frames later than half an interval | under 0.2 % | $(median late_pct) % ($(values late_pct)) | |
TABLE
}

echo "measuring: $RUNS runs at scales $SCALES of 7 phases of $PHASE_SECONDS s" >&2
report=""
for scale in $SCALES; do
  screen="$SCREEN"
  [ "$scale" -ge 2 ] && screen="$SCREEN2"
  rm -f "$work"/figures*.txt
  for ((r = 1; r <= RUNS; r++)); do
    # A run that fails (a display that would not open on a loaded machine, a
    # window that never came) is tried once more from the start.
    for attempt in 1 2; do
      echo "run $r of $RUNS at scale $scale ($screen)" >&2
      set +e
      (set -e; trap 'stop_game; stop_xvfb' EXIT; one_run "$r" "$scale" "$screen") >"$work/figures$r.txt"
      status=$?
      set -e
      [ "$status" = 0 ] && break
      [ "$attempt" = 2 ] && { echo "perf.sh: run $r failed twice" >&2; exit 1; }
      rm -rf "$work/run$r-s$scale"
    done
    # Each CPU figure's ratio to the reference's in the same run.
    awk '$1 == "cpu_reference" { ref = $2 } { line[n++] = $0 } END {
      for (i = 0; i < n; i++) {
        print line[i]
        split(line[i], f, " ")
        if (f[1] ~ /^cpu_/ && f[1] != "cpu_reference" && ref > 0) printf "ratio_%s %.2f\n", substr(f[1], 5), f[2] / ref
      }
    }' "$work/figures$r.txt" >"$work/ratios$r.txt"
    sed "s/^/  /" "$work/ratios$r.txt" >&2
  done
  cat "$work"/ratios*.txt >"$work/figures.txt"
  rm -f "$work"/ratios*.txt
  table "$scale" "$screen"
  echo
done
echo "$RUNS runs of $PHASE_SECONDS s a phase, $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo '(version unknown)'), SDL audio driver \"$AUDIO\", load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."

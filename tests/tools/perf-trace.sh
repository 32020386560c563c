#!/usr/bin/env bash
# scripts/perf.sh reads the program's timing trace right: the start and Play
# times, and of the frames inside the measured game phase the count, the
# mean interval and the share that came more than half an interval late.
# (The measuring itself is not a test: it depends on the machine.)
# Arguments: build dir, source dir.
set -euo pipefail
src="$2"
source "$(dirname "$0")/lib.sh"

# Start at 1 s, our code 5 ms later, the start screen at 40 ms; Play at 2 s,
# the play window's picture 50 ms later; frames every 20 ms from 3 s, one
# of them 15 ms late; a frame before and one after the phase.
{
  echo "1000000000 exec"
  echo "1005000000 start"
  echo "1040000000 picture Intro Screen"
  echo "2000000000 play"
  echo "2010000000 picture Intro Screen"
  echo "2050000000 picture Cavewright"
  echo "2900000000 frame 20"
  for k in $(seq 0 100); do
    t=$((3000000000 + k * 20000000))
    [ "$k" = 50 ] && t=$((t + 15000000))
    echo "$t frame 20"
  done
  echo "6000000000 frame 20"
} >"$work/trace"
printf '2990000000 begin game\n5010000000 end game\n' >"$work/phases"

out="$(bash "$src/scripts/perf.sh" --parse "$work/trace" "$work/phases")"
expected="start_ms 40.0
code_ms 35.0
play_ms 50.0
frames 101
speed_ms 20
interval_ms 20.000
late_pct 1.00"
if [ "$out" != "$expected" ]; then
  echo "FAIL: perf.sh --parse gave"
  echo "$out"
  echo "instead of"
  echo "$expected"
  exit 1
fi
# A trace without a game phase gives the times alone.
out="$(bash "$src/scripts/perf.sh" --parse "$work/trace" /dev/null)"
[ "$(echo "$out" | cut -d' ' -f1 | tr '\n' ' ')" = "start_ms code_ms play_ms " ] || fail "without phases: $out"
echo "ok"

#!/usr/bin/env bash
# The real program's sound reaches the device: under Xvfb with SDL's disk
# audio driver, a game started and a few moves made write audible samples
# (the mixer library is loaded by the program when the play window opens
# its device, so only the running program shows that it is found and
# plays).
# Usage: sound.sh <program folder> <source folder>
source "$(dirname "$0")/lib/x11.sh" "$1"
e2e_start_display
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/out.raw"
e2e_open_play_window
e2e_click "$play" 32 77        # Play: the level's start
# The samples above a tenth of full scale in the 16-bit output, little-endian.
loud() { od -An -v -td2 -w2 "$E2E_TMP/out.raw" 2>/dev/null | awk '$1 > 3000 || $1 < -3000 { n++ } END { print n + 0 }'; }
sleep 3
xdotool key Right
sleep 1
xdotool key Left
audible() { [ "$(loud)" -gt 1000 ]; }
e2e_wait_until "audible samples in the device's output" audible
! grep -q "no sound" "$E2E_TMP/game.log" || fail "the game says: $(grep "no sound" "$E2E_TMP/game.log")"
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
echo "sound.sh: passed"

# Starts a private Xvfb for an end-to-end test: sets DISPLAY and XVFB_PID.
# A display number that another test used a moment ago is avoided: a server
# still shutting down removes the lock and socket of a new one that took its
# number over, and clients then cannot connect. So pick a random high number
# that has neither, and wait until a client can connect.
# Usage: start_xvfb LOGFILE [WIDTHxHEIGHT]   (the screen is 1024x768 unless given)
start_xvfb() {
  local log="$1" size="${2:-1024x768}" n="" tries
  for tries in $(seq 1 50); do
    n=$((200 + RANDOM % 700))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  # -noreset: the server keeps its state when its last client goes, so a
  # pointer parked before the program starts stays parked.
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for tries in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start on $DISPLAY:" >&2
  cat "$log" >&2
  return 1
}

# Stops it and waits until it has gone.
stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# Starts the program (run in DIR, output to LOG) in the background and sets
# PROGRAM_PID. When E2E_RUN_AS is set, the program runs under that command
# prefix (e.g. setpriv for another user). Now and then a program started just after the server came up
# cannot open the display ("Cannot start the video system"); that start is
# retried, up to three times, so the tests test the program and not the
# server's start-up.
# Usage: start_program DIR LOG [PROGRAM ARGUMENTS...]
start_program() {
  local dir="$1" log="$2" attempt
  shift 2
  for attempt in 1 2 3; do
    # shellcheck disable=SC2086
    (cd "$dir" && exec ${E2E_RUN_AS:-} ./cavewright "$@") >"$log" 2>&1 &
    PROGRAM_PID=$!
    for _ in $(seq 1 20); do
      kill -0 "$PROGRAM_PID" 2>/dev/null || break
      sleep 0.1
    done
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null && grep -q "Cannot start the video system" "$log"; then
      wait "$PROGRAM_PID" 2>/dev/null || true
      echo "the program could not open $DISPLAY (attempt $attempt), starting it again" >&2
      sleep 1
      continue
    fi
    return 0
  done
  return 0
}

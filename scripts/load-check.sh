#!/usr/bin/env bash
# Runs the test command (scripts/test.sh) several times in a row beside as
# many busy processes as the machine has cores, the load of a shared or slow
# machine: a test that waits on the clock instead of on what it needs fails
# here. Every run goes to the end (KEEP_GOING=1); the output of each is kept
# in build/load-check/, and the tests that failed are listed at the end. The
# busy processes are stopped however the script ends.
# Usage: load-check.sh [runs] [stage...]
#   runs: 3 when not given; stages as scripts/test.sh takes them, release and
#   asan when none is named (soak and fuzz run for a fixed time whatever the
#   load). LOAD=n sets the number of busy processes (the cores by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "load-check.sh: runs must be a number, not \"$runs\"" >&2; exit 2; }
shift $(($# > 0 ? 1 : 0))
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(release asan)
load="${LOAD:-$(nproc)}"
logs="$root/build/load-check"
mkdir -p "$logs"

busy=()
running=""
stop_load() {
  local p
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy[@]}"; do wait "$p" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 "$load"); do
  (
    trap - EXIT INT TERM
    while :; do :; done
  ) &
  busy+=($!)
done

bad=()
for ((r = 1; r <= runs; r++)); do
  log="$logs/run-$r.log"
  echo "== load check: run $r of $runs (${stages[*]}) beside $load busy processes; output in $log"
  # In the background and waited for, so that a signal stops the load at once.
  KEEP_GOING=1 "$root/scripts/test.sh" "${stages[@]}" >"$log" 2>&1 &
  running=$!
  if wait "$running"; then
    running=""
    echo "   passed"
  else
    running=""
    # ctest's list of what failed: "  12 - name (Failed)".
    failures="$(sed -n '/The following tests FAILED:/,/^$/p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^\s*[0-9]* - //' || true)"
    [ -n "$failures" ] || failures="(no test named: see the log)"
    echo "   FAILED:"
    sed 's/^/     /' <<<"$failures"
    bad+=("run $r: $(paste -sd',' <<<"$failures")")
  fi
done
stop_load

if [ ${#bad[@]} -gt 0 ]; then
  printf '== load check failed:\n' >&2
  printf '   %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "== load check: $runs of $runs runs passed beside $load busy processes"

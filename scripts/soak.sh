#!/usr/bin/env bash
# The soak: cavewright-soak of the sanitizer build (build-asan) plays random
# key presses on every shipped level of every set, checking the game record
# after every frame, for SOAK_SECONDS (default 90) in SOAK_JOBS workers at
# once (default 2), each taking its share of the levels. A fault keeps the
# game's commands as a script in build-asan/soak-faults/seed-SEED/ and exits 1.
#
#   SOAK_SECONDS=3600 ./scripts/soak.sh     an hour
#   SOAK_SEED=7 ./scripts/soak.sh           other games
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
seconds="${SOAK_SECONDS:-90}"
jobs="${SOAK_JOBS:-2}"
seed="${SOAK_SEED:-$(date +%s)}"

if [ ! -f "$build/build.ninja" ]; then
  (cd "$root" && cmake --preset asan)
fi
cmake --build "$build" -j "$jobs" --target cavewright-soak level_maps

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
keep="$build/soak-faults/seed-$seed"
mkdir -p "$keep"
echo "== Soak: $seconds s, $jobs workers, seed $seed"
pids=()
for k in $(seq 0 $((jobs - 1))); do
  "$build/bin/cavewright-soak" --sets "$build/Cavewright/Level Maps" --solutions "$root/levels/solutions" \
    --seconds "$seconds" --seed "$seed" --worker "$k" --workers "$jobs" --keep "$keep" &
  pids+=("$!")
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "== Soak found a fault: the games are kept in $keep"
  for f in "$keep"/soak-*.txt; do [ -f "$f" ] && { echo "--- $f"; head -c 4000 "$f"; }; done
  exit 1
fi
echo "== Soak found nothing"

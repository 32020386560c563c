#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz and runs each
# for a bounded time, two at once. Any input that crashes a target, trips a
# sanitizer or breaks the game's invariants is kept in
# build-fuzz/crashes/<target>/ and printed (base64) in the log; the script
# then exits 1. The corpus grows in build-fuzz/corpus/<target>/ from run to
# run, starting from the seeds made of the shipped files.
#
#   FUZZ_SECONDS=20    seconds per target
#   FUZZ_JOBS=2        targets run at once
#   FUZZ_TARGETS="rules level_set"   only these (default: all)
#   FUZZ_CMAKE_ARGS="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"   more configure options
#
# One crash input again: build-fuzz/bin/fuzz_<target> build-fuzz/crashes/<target>/crash-...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-2}"
targets="${FUZZ_TARGETS:-level_set options high_scores saved_games text_levels script rules}"

echo "== libFuzzer build (clang) in $build"
# shellcheck disable=SC2086
(cd "$root" && cmake --preset fuzz ${FUZZ_CMAKE_ARGS:-} >/dev/null)
cmake --build "$build" -j "$jobs"

# The sanitizers stop at the first report, and the fuzzer keeps the input.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$build/logs"
run_target() {
  local t="$1"
  local crashes="$build/crashes/$t" corpus="$build/corpus/$t" log="$build/logs/$t.log"
  mkdir -p "$crashes" "$corpus"
  local started="$build/logs/$t.started"
  touch "$started"
  local dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=("-dict=$root/fuzz/$t.dict")
  local status=0
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "${dict[@]}" "$corpus" "$build/seeds/$t" >"$log" 2>&1 || status=$?
  local runs
  runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')"
  if [ "$status" -ne 0 ]; then
    echo "FAIL: fuzz_$t (exit $status after $runs runs); the end of its log:"
    tail -n 40 "$log"
    find "$crashes" -type f -newer "$started" | while read -r f; do
      echo "kept: $f"
      echo "base64: $(base64 -w0 "$f")"
    done
    return 1
  fi
  echo "fuzz_$t: $runs runs in ${seconds} s, corpus $(find "$corpus" -type f | wc -l) files, nothing found"
}

echo "== Fuzzing: $seconds s per target, $jobs at once"
failed=0
running=0
for t in $targets; do
  [ -x "$build/bin/fuzz_$t" ] || { echo "FAIL: no target fuzz_$t"; failed=1; continue; }
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "== Fuzzing found faults: inputs are kept in $build/crashes/"
  exit 1
fi
echo "== Fuzzing found nothing"

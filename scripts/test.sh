#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a Release run
# (engine, windows, tools and the end-to-end tests under Xvfb) and an
# AddressSanitizer + UndefinedBehaviorSanitizer run of the headless tests and
# of the window-manager close test; then the soak (random play on every
# shipped level under the sanitizers) and the libFuzzer targets (a clang
# build), each for a bounded time: SOAK_SECONDS and FUZZ_SECONDS make them
# longer (scripts/soak.sh, scripts/fuzz.sh).
# Usage: test.sh [release] [asan] [soak] [fuzz]   (all four when none is named)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(release asan soak fuzz)
for s in "${stages[@]}"; do
  case "$s" in release | asan | soak | fuzz) ;; *) echo "test.sh: no stage \"$s\" (release, asan, soak, fuzz)" >&2; exit 2 ;; esac
done
wanted() { [[ " ${stages[*]} " == *" $1 "* ]]; }
# With KEEP_GOING=1 a failed ctest run does not stop the others; the script
# then fails at the end, naming them.
failed=()
run_ctest() {  # build folder, ctest arguments...
  local dir="$1"
  shift
  (cd "$dir" && ctest --output-on-failure "$@") && return 0
  [ "${KEEP_GOING:-0}" = 1 ] || exit 1
  failed+=("$(basename "$dir"): ctest $*")
}
"$root/scripts/setup-deps.sh"

if wanted release; then
  echo "== Release build and tests"
  # Built as the package is, with the distribution's flags (the package test
  # checks the hardening of what it installs), and warnings as errors.
  cd "$root"
  source "$root/scripts/buildflags.sh"
  cmake --preset release "${hardened[@]}"
  cmake --build "$root/build" -j "$jobs"
  run_ctest "$root/build" -j "$jobs" -LE e2e
  run_ctest "$root/build" -L e2e
fi

if wanted asan; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
  (cd "$root" && cmake --preset asan)
  cmake --build "$root/build-asan" -j "$jobs"
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_ctest "$root/build-asan" -j "$jobs" -LE e2e
  # The sanitizer build of the real program, closed by the window manager under
  # its dialogs.
  run_ctest "$root/build-asan" -R '^e2e_close$'
fi

if wanted soak; then
  echo "== Soak under the sanitizers"
  SOAK_JOBS="$jobs" "$root/scripts/soak.sh"
fi

if wanted fuzz; then
  echo "== Fuzzing"
  FUZZ_JOBS="$jobs" "$root/scripts/fuzz.sh"
fi

if [ ${#failed[@]} -gt 0 ]; then
  printf '== Failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== All tests passed (${stages[*]})"

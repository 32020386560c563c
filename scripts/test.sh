#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a Release run
# (engine, windows, tools and the end-to-end tests under Xvfb) and an
# AddressSanitizer + UndefinedBehaviorSanitizer run of the headless tests and
# of the window-manager close test; then the soak (random play on every
# shipped level under the sanitizers) and the libFuzzer targets (a clang
# build), each for a bounded time: SOAK_SECONDS and FUZZ_SECONDS make them
# longer (scripts/soak.sh, scripts/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
"$root/scripts/setup-deps.sh"

echo "== Release build and tests"
# Built as the package is, with the distribution's flags (the package test
# checks the hardening of what it installs), and warnings as errors.
cd "$root"
source "$root/scripts/buildflags.sh"
cmake --preset release "${hardened[@]}"
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" -LE e2e)
(cd "$root/build" && ctest --output-on-failure -L e2e)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake --preset asan
cmake --build "$root/build-asan" -j "$jobs"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -LE e2e)
# The sanitizer build of the real program, closed by the window manager under
# its dialogs.
(cd "$root/build-asan" && ctest --output-on-failure -R '^e2e_close$')

echo "== Soak under the sanitizers"
SOAK_JOBS="$jobs" "$root/scripts/soak.sh"

echo "== Fuzzing"
FUZZ_JOBS="$jobs" "$root/scripts/fuzz.sh"

echo "== All tests passed"

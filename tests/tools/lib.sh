# What the tool tests share, sourced after their `set` line: a work folder
# removed when the test ends, and the two ways a test reports a fault.
#   fail  WHY   the test cannot go on: say why and stop (exit 1)
#   fault WHY   say why, count it and go on; `finish` ends the test with
#               exit 1 when any fault was counted
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
fault() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() { [ "$failures" = 0 ] || exit 1; }

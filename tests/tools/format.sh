#!/usr/bin/env bash
# The C++ sources are formatted as .clang-format says (the code's own style),
# so that a change shows only what it changes. Without clang-format the check
# is passed over with a note.
# Arguments: build dir, source dir.
set -euo pipefail
src="$2"
source "$(dirname "$0")/lib.sh"
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed; not checked"
  exit 0
fi
cd "$src"
git ls-files '*.cpp' '*.h' >"$work/files" 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '/build' >"$work/files"
xargs clang-format --dry-run --style=file <"$work/files" 2>"$work/out" || true
if grep -q 'warning:' "$work/out"; then
  grep 'warning:' "$work/out" | cut -d: -f1 | sort -u | head -20 >&2
  fail "these files are not formatted as .clang-format says (clang-format -i FILE)"
fi
echo "format: every C++ source is formatted"

#!/usr/bin/env bash
# The tools and the game's command line take only plain files of a sane size:
# a device, a named pipe or a huge sparse file is refused at once with a
# message naming it and a non-zero status (never a hang or an abort), and a
# write that fails, the close included, is reported as a failure.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
bin="$build/bin"
game="$build/Cavewright/cavewright"
source "$(dirname "$0")/lib.sh"

mkfifo "$work/pipe"
truncate -s 20G "$work/huge.lms"
truncate -s 20G "$work/huge.txt"
"$bin/cavewright-levels" build "$src/tests/tools/fixtures/check-faults.txt" -o "$work/set.lms"

# command | expected status | words the message must hold
while IFS='|' read -r command status words; do
  [ -n "$command" ] || continue
  rc=0
  timeout 20 bash -c "$command" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  [ "$rc" != 124 ] || { fault "$command hung"; continue; }
  [ "$rc" = "$status" ] || fault "$command exited $rc, not $status: $(cat "$work/err")"
  grep -qF -- "$words" "$work/err" || fault "$command: no '$words' in: $(cat "$work/err")"
done <<EOF2
"$bin/cavewright-levels" check /dev/zero|1|/dev/zero: it is not a plain file
"$bin/cavewright-levels" build /dev/zero -o "$work/x.lms"|1|/dev/zero: it is not a plain file
"$bin/cavewright-levels" check "$work/pipe"|1|pipe: it is not a plain file
"$bin/cavewright-levels" dump "$work/huge.lms"|1|huge.lms: it is larger than any level map set file can be
"$bin/cavewright-levels" check "$work/huge.txt"|1|huge.txt: it is larger than any text set can be
"$bin/cavewright-levels" dump "$work"|1|it is a folder
"$bin/cavewright-sim" --set "$work/set.lms" --level 1 --frames 5 --script "$work/pipe"|2|pipe: it is not a plain file
"$bin/cavewright-sim" --set "$work/set.lms" --level 1 --frames 5 --script /dev/zero|2|/dev/zero: it is not a plain file
"$bin/cavewright-solve" --set "$work/set.lms" --level 1 --seeds 1 --seconds 20 -o /dev/full|2|cannot write /dev/full
"$bin/cavewright-solve" --set "$work/set.lms" --level 1 --seeds 1 --seconds 20 >/dev/full|2|cannot write the solution
EOF2

# The game refuses a recording that is not a plain file before any window opens.
if [ -x "$game" ]; then
  for f in /dev/zero "$work/pipe"; do
    rc=0
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 "$game" --replay "$f" --set Cavewright --level 1 \
      >/dev/null 2>"$work/err" </dev/null || rc=$?
    [ "$rc" = 2 ] || fault "cavewright --replay $f exited $rc, not 2"
    grep -qF "it is not a plain file" "$work/err" || fault "cavewright --replay $f: $(cat "$work/err")"
  done
fi

finish
echo "inputs: every bad input refused"

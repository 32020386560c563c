#!/usr/bin/env bash
# Every number on the command lines of the game and the tools is checked
# against its range: a value out of range, signed, wrapped or not a number is
# refused with status 2 and a message naming the option and the range, and
# nothing runs. A command line the game refuses writes nothing: no settings
# file, no player's folder, no change in the program folder.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
bin="$build/bin"
source "$(dirname "$0")/lib.sh"

"$bin/cavewright-levels" build "$src/tests/tools/fixtures/check-faults.txt" -o "$work/set.lms"
set_sum="$(cksum <"$work/set.lms")"

# The installed layout (the data beside the games folder), which keeps the
# player's files in $HOME; the data folder alone is also a portable program.
data="$work/inst/share/games/cavewright"
mkdir -p "$work/inst/games" "$work/home" "$(dirname "$data")"
cp -r "$build/Cavewright" "$data"
rm -f "$data/settings.ini" "$data/Cavewright.opt"
cp "$data/cavewright" "$work/inst/games/cavewright"
installed="$work/inst/games/cavewright"
portable="$data/cavewright"

# program | arguments | words the message must hold
u64=18446744073709551615
while IFS='|' read -r program arguments words; do
  [ -n "$program" ] || continue
  read -r -a args <<<"$arguments"
  args=("${args[@]//@set/$work/set.lms}")
  rc=0
  env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 "$program" "${args[@]}" \
    >"$work/out" 2>"$work/err" </dev/null || rc=$?
  [ "$rc" = 2 ] || fault "$(basename "$program") $arguments exited $rc, not 2: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fault "$(basename "$program") $arguments ran: $(head -c 200 "$work/out")"
  grep -qF -- "$words" "$work/err" || fault "$(basename "$program") $arguments: no '$words' in: $(cat "$work/err")"
done <<EOF
$bin/cavewright-solve|--set @set --level 99999999999|--level needs a whole number from 1 to 2147483647, not 99999999999
$bin/cavewright-solve|--set @set --level 0|--level needs a whole number from 1 to 2147483647, not 0
$bin/cavewright-solve|--set @set --level 1 --seeds -1|--seeds needs whole numbers from 0 to $u64 separated by commas, not -1
$bin/cavewright-solve|--set @set --level 1 --seeds 1,18446744073709551616|--seeds needs whole numbers
$bin/cavewright-solve|--set @set --level 1 --seeds 1,,2|--seeds needs whole numbers
$bin/cavewright-solve|--set @set --level 1 --beam 0|--beam needs a whole number from 1 to 2147483647, not 0
$bin/cavewright-solve|--set @set --level 1 --beam 4294967297|--beam needs a whole number from 1 to 2147483647
$bin/cavewright-solve|--set @set --level 1 --seconds -5|--seconds needs a whole number from 0 to 2147483647, not -5
$bin/cavewright-solve|--set @set --level 1 --seconds 1e9|--seconds needs a whole number from 0 to 2147483647
$bin/cavewright-solve|--set @set --level 1 --max-frames 0|--max-frames needs a whole number from 1 to 2147483647
$bin/cavewright-solve|--set @set --level 1 --per-place 2147483648|--per-place needs a whole number from 1 to 2147483647
$bin/cavewright-solve|--set @set --level 1 --max-nodes -1|--max-nodes needs a whole number from 1 to 2147483647
$bin/cavewright-solve|--set @set --level 1 --layered 2|--layered needs a whole number from 0 to 1, not 2
$bin/cavewright-solve|--set @set --level|--level needs a value
$bin/cavewright-sim|--set @set --level 99999999999|--level needs a whole number from 1 to 2147483647, not 99999999999
$bin/cavewright-sim|--set @set --seed 18446744073709551616|--seed needs a whole number from 0 to $u64, not 18446744073709551616
$bin/cavewright-sim|--set @set --seed -1|--seed needs a whole number from 0 to $u64, not -1
$bin/cavewright-sim|--set @set --frames 2147483648|--frames needs a whole number from 0 to 2147483647, not 2147483648
$bin/cavewright-sim|--set @set --frames 1x|--frames needs a whole number from 0 to 2147483647, not 1x
$bin/cavewright-soak|--sets $work --seconds -1|--seconds needs a whole number from 0 to 2147483647, not -1
$bin/cavewright-soak|--sets $work --seed 18446744073709551616|--seed needs a whole number from 0 to $u64
$bin/cavewright-soak|--sets $work --worker 4294967296|--worker needs a whole number from 0 to 2147483646, not 4294967296
$bin/cavewright-soak|--sets $work --workers 0|--workers needs a whole number from 1 to 2147483647, not 0
$bin/cavewright-soak|--sets $work --workers 4294967297|--workers needs a whole number from 1 to 2147483647
$bin/cavewright-soak|--sets $work --worker 2 --workers 2|--worker must be below --workers
$portable|--replay x.txt --level 99999999999|--level needs a whole number from 1 to 2147483647, not 99999999999
$portable|--replay x.txt --level 0|--level needs a whole number from 1 to 2147483647, not 0
$portable|--replay x.txt --seed -1|--seed needs a whole number from 0 to $u64, not -1
$portable|--scale 4294967297|--scale needs auto or a whole number from 1 to 8, not 4294967297
EOF
[ "$(cksum <"$work/set.lms")" = "$set_sum" ] || fault "a refused command line changed the set"

# ---- a command line the game refuses writes nothing ------------------------------------------
# Every name, type, mode, size, time and content under the folder.
folder_sum() {
  (cd "$1" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum) | md5sum
}
printf '70 cmdMoveRight\n65 cmdMoveLeft\n' >"$work/back.txt"
good="$src/levels/solutions/Cavewright/001.txt"
refused_writes_nothing() { # program, expected words, arguments...
  local program="$1" want="$2" rc=0
  shift 2
  local before home_before
  before="$(folder_sum "$data")"
  home_before="$(folder_sum "$work/home")"
  env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 "$program" "$@" \
    >"$work/out" 2>&1 </dev/null || rc=$?
  local what="$(basename "$(dirname "$program")")/cavewright $*"
  [ "$rc" = 2 ] || fault "$what exited $rc, not 2: $(cat "$work/out")"
  grep -qF -- "$want" "$work/out" || fault "$what: no '$want' in: $(cat "$work/out")"
  [ ! -e "$data/settings.ini" ] || { fault "$what wrote settings.ini"; rm -f "$data/settings.ini"; }
  [ "$(folder_sum "$data")" = "$before" ] || fault "$what changed the program folder"
  [ "$(folder_sum "$work/home")" = "$home_before" ] || fault "$what wrote into \$HOME: $(cd "$work/home" && find .)"
}
for program in "$portable" "$installed"; do
  refused_writes_nothing "$program" "/dev/zero" --replay /dev/zero
  refused_writes_nothing "$program" "Cannot read the recording" --replay "$work/none.txt"
  refused_writes_nothing "$program" "line 2" --replay "$work/back.txt"
  refused_writes_nothing "$program" "level 999 is not in the map set" --replay "$good" --level 999
  refused_writes_nothing "$program" "not a usable map set name" --replay "$good" --set ../x
  refused_writes_nothing "$program" "cannot write the recording" --record "$work/no/such/folder/r.txt"
  refused_writes_nothing "$program" "unknown option" --fast
done

finish
echo "commandline: every bad number refused, and a refused command line writes nothing"

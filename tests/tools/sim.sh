#!/usr/bin/env bash
# cavewright-sim from the outside: a scripted game that completes a level and
# records it in the set file, designer play, the JSON shape of the trace, and
# the usage and input errors (exit 2, the reason on standard error, nothing
# run and nothing written).
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
sim="$build/bin/cavewright-sim"
levels="$build/bin/cavewright-levels"
source "$(dirname "$0")/lib.sh"

floor="============================"
empty="............................"
brick="############################"

# Two levels: the hero starts on row 0 beside the only chest, so taking it and
# stepping on completes the level; a guard is shut in a pit far below.
{
  for n in 1 2; do
    echo "level"
    echo "C\$.........................."
    echo "$floor"
    for _ in 2 3 4 5 6 7 8 9; do echo "$empty"; done
    echo "..........=G=..............."
    for _ in 11 12 13 14 15; do echo "$floor"; done
  done
} >"$work/Pair.txt"
"$levels" build "$work/Pair.txt" -o "$work/Pair.lms" >/dev/null

digrow=".....C......\$..............."
{
  echo "level"
  echo "$empty"
  echo "$digrow"
  for _ in 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do echo "$brick"; done
} >"$work/Dig.txt"
"$levels" build "$work/Dig.txt" -o "$work/Dig.lms" >/dev/null

status_of() { # set file, level number: the level's completion count
  od -An -t d4 -j $((($2 - 1) * 468)) -N 4 "$1" | tr -d ' '
}
field() { # json line, key: the number or string after "key":
  grep -oE "\"$2\":(\"[^\"]*\"|[-0-9]+|true|false)" <<<"$1" | head -1 | cut -d: -f2 | tr -d '"'
}

# --- a new game: the level opens in 64 frames, is completed, the next opens
printf '# the level is ready after frame 64\n\n65 cmdMoveRight\n' >"$work/complete.txt"
out="$("$sim" --set "$work/Pair.lms" --script "$work/complete.txt" --frames 210)"
[ "$(wc -l <<<"$out")" -eq 1 ] || fail "without --trace only the final state is printed"
[ "$(field "$out" frame)" = 210 ] || fail "final frame: $out"
[ "$(field "$out" state)" = gsReady ] || fail "state after the completion: $out"
[ "$(field "$out" level)" = 2 ] || fail "level after the completion: $out"
[ "$(field "$out" lives)" = 6 ] || fail "lives after the completion: $out"
[ "$(field "$out" score)" = 1750 ] || fail "score after the completion: $out"
[ "$(field "$out" scoreEligible)" = true ] || fail "a new game is eligible: $out"
[ "$(status_of "$work/Pair.lms" 1)" = 1 ] || fail "the completion is written into the set"
[ "$(status_of "$work/Pair.lms" 2)" = 0 ] || fail "the next level is untouched"

# The same run again gives the same output: a seed replays a game exactly.
again="$("$sim" --set "$work/Pair.lms" --script "$work/complete.txt" --frames 210)"
[ "$out" = "$again" ] || fail "two runs with the same seed differ"

# --- designer play of level 2: not eligible, starts on level 2
out="$("$sim" --set "$work/Pair.lms" --level 2 --frames 64)"
[ "$(field "$out" state)" = gsReady ] || fail "designer play opens the level: $out"
[ "$(field "$out" level)" = 2 ] || fail "designer play level: $out"
[ "$(field "$out" scoreEligible)" = false ] || fail "designer play is not eligible: $out"

# --- the trace: one object per frame with the documented fields, in order
printf '65 cmdDigLeft\n' >"$work/dig.txt"
trace="$("$sim" --set "$work/Dig.lms" --script "$work/dig.txt" --frames 66 --trace --seed 9)"
[ "$(wc -l <<<"$trace")" -eq 66 ] || fail "one trace line per frame"
actor='"x":-?[0-9]+,"y":-?[0-9]+,"state":"as[A-Za-z]+","dir":[0-9]+,"step":[0-9]+'
hole='\{"row":[0-9]+,"col":[0-9]+,"openTime":-?[0-9]+,"digging":(true|false),"closing":(true|false),"done":(true|false),"phase":[0-9]+,"tick":-?[0-9]+\}'
guard="\\{$actor,\"hasTreasure\":(true|false),\"holeTime\":-?[0-9]+,\"rebirthTime\":-?[0-9]+\\}"
row='"[.#=HTh$CGog-]{28}"'
shape="^\\{\"frame\":[0-9]+,\"state\":\"gs[A-Za-z]+\",\"level\":[0-9]+,\"levelOffset\":[0-9]+,\"levelCount\":[0-9]+,\"score\":[0-9]+,\"pendingScore\":[0-9]+,\"lives\":[0-9]+,\"treasureLeft\":-?[0-9]+,\"guardCount\":[0-9]+,\"scoreEligible\":(true|false),\"irisSize\":-?[0-9]+,\"hero\":\\{$actor\\},\"guards\":\\[($guard(,$guard)*)?\\],\"holes\":\\[($hole(,$hole)*)?\\],\"tiles\":\\[$row(,$row){15}\\]\\}\$"
bad="$(grep -cvE "$shape" <<<"$trace" || true)"
[ "$bad" = 0 ] || fail "$bad trace lines do not have the documented shape: $(grep -vE "$shape" <<<"$trace" | head -1)"
for n in $(seq 1 66); do
  [ "$(sed -n "${n}p" <<<"$trace" | grep -oE '^\{"frame":[0-9]+' | cut -d: -f2)" = "$n" ] || fail "trace line $n"
done
last="$(tail -1 <<<"$trace")"
grep -qF '"state":"gsDigLeft"' <<<"$last" || fail "the dig is under way: $last"
grep -qF '"holes":[{"row":2,"col":4,"openTime":200,"digging":true,"closing":false,"done":false,"phase":0,"tick":2}]' <<<"$last" ||
  fail "the hole being dug: $last"
grep -qF "\"tiles\":[\"$empty\",\"${digrow/C/.}\",\"#####" <<<"$last" ||
  fail "tiles: the hero's start tile is cleared: $last"
out="$("$sim" --set "$work/Dig.lms" --frames 0 --trace)"
[ "$(field "$out" frame)" = 0 ] && [ "$(field "$out" state)" = gsLoading ] || fail "--frames 0: $out"

# --- errors: exit 2, a reason naming the line, no output, the set untouched
before="$(cksum <"$work/Pair.lms")"
expect_error() { # expected text on standard error, then the arguments
  local want="$1"
  shift
  local rc=0
  "$sim" "$@" >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" = 2 ] || fail "exit status $rc, not 2, for: $*"
  [ ! -s "$work/out" ] || fail "something ran for: $*"
  grep -qF -- "$want" "$work/err" || fail "no \"$want\" on standard error for: $* ($(cat "$work/err"))"
  [ "$(cksum <"$work/Pair.lms")" = "$before" ] || fail "the set changed for: $*"
}
script() { printf "$1" >"$work/bad.txt"; }

script '65 cmdMoveRight\n70 cmdJump\n'
expect_error "line 2: unknown command cmdJump" --set "$work/Pair.lms" --script "$work/bad.txt"
script '65 cmdMoveRight\n66\n'
expect_error "line 2" --set "$work/Pair.lms" --script "$work/bad.txt"
script '65 cmdMoveRight extra\n'
expect_error "line 1" --set "$work/Pair.lms" --script "$work/bad.txt"
script '# go\n70 cmdMoveRight\n65 cmdMoveLeft\n'
expect_error "line 3" --set "$work/Pair.lms" --script "$work/bad.txt"
script '0 cmdMoveRight\n'
expect_error "line 1" --set "$work/Pair.lms" --script "$work/bad.txt"
script 'x5 cmdMoveRight\n'
expect_error "line 1" --set "$work/Pair.lms" --script "$work/bad.txt"
script '65 cmdSpeedUp\n'
expect_error "line 1: unknown command" --set "$work/Pair.lms" --script "$work/bad.txt"
printf '65 cmdMoveRight\n66 cmdMove\000Left\n' >"$work/bad.txt"
expect_error "line 2: holds a NUL byte" --set "$work/Pair.lms" --script "$work/bad.txt"
printf '65 cmdMoveRight\001\n' >"$work/bad.txt"
expect_error "line 1: holds a control character" --set "$work/Pair.lms" --script "$work/bad.txt"
expect_error "Cannot read script" --set "$work/Pair.lms" --script "$work/none.txt"
expect_error "--set" --frames 10
expect_error "unknown option" --set "$work/Pair.lms" --fast
expect_error "--frames" --set "$work/Pair.lms" --frames -3
expect_error "--level" --set "$work/Pair.lms" --level 0
expect_error "level 3" --set "$work/Pair.lms" --level 3
expect_error "no set file" --set "$work/Nothing.lms"
expect_error "NAME.lms" --set "$work/Pair.txt"
: >"$work/Empty.lms"
expect_error "no levels" --set "$work/Empty.lms"

# A comment may follow a command, and what it holds is not read (a control
# character in it included), as the game reads a recording.
printf '65 cmdMoveRight   # take the chest and leave, caf\001 \033[1m\n' >"$work/commented.txt"
out="$("$sim" --set "$work/Dig.lms" --script "$work/commented.txt" --frames 66)"
[ "$(field "$out" state)" = gsPlaying ] || fail "a command with a comment after it: $out"

# Equal frame numbers are fine: both commands apply before that frame.
script '65 cmdMoveRight\n65 cmdMoveLeft\n'
out="$("$sim" --set "$work/Dig.lms" --script "$work/bad.txt" --frames 65)"
[ "$(field "$out" state)" = gsPlaying ] || fail "two commands on one frame: $out"
grep -qF '"hero":{"x":165,' <<<"$out" || fail "the later command wins: $out"

echo "sim: all checks passed"

#!/usr/bin/env bash
# Checks the generated program folder against docs/assets.md, the contract
# with the windows: every picture exists at its size, lit images cover the
# unlit buttons and captions drawn in the backgrounds, the sprite strips use
# pure black only as the ground around each figure, the game-over frames
# keep fuchsia only where it is transparent, the sounds are mono 16-bit
# 44100 Hz WAV files and the tunes are well-formed MIDI files.
# Arguments: build dir, source dir.
set -euo pipefail
build="$1"
src="$2"
prog="$build/Cavewright"
doc="$src/docs/assets.md"
assets="$prog/Assets"
source "$(dirname "$0")/lib.sh"

if [ ! -f "$assets/Original.png" ]; then
  echo "FAIL: $assets holds no generated pictures"
  exit 1
fi
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() { if "$@"; then ok; else bad "$*"; fi; }

# Pixels that differ between a region of a picture and another picture.
differs() {  # picture x y other
  local w h
  read -r w h <<<"$(identify -format '%w %h' "$4" 2>/dev/null || echo 0 0)"
  convert "$1" -crop "${w}x${h}+$2+$3" +repage "$work/crop.png" 2>/dev/null || { echo missing; return; }
  compare -metric AE "$work/crop.png" "$4" null: 2>&1 || true
}
same_region() { [ "$(differs "$@")" = "0" ]; }
hex() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# --- every picture of the tables, at its size -------------------------------
pictures=0
while IFS= read -r row; do
  names_col="$(cut -d'|' -f2 <<<"$row")"
  size="$(cut -d'|' -f3 <<<"$row" | grep -oE '[0-9]+ x [0-9]+' | head -1 | tr -d ' ')"
  for name in $(grep -oE '[A-Za-z0-9]+\.png' <<<"$names_col"); do
    pictures=$((pictures + 1))
    if [ ! -f "$assets/$name" ]; then bad "$name is missing"; continue; fi
    actual="$(identify -format '%wx%h' "$assets/$name")"
    if [ "$actual" = "$size" ]; then ok; else bad "$name is $actual, expected $size"; fi
  done
done < <(grep -E '^\| `[A-Za-z0-9]+\.png`' "$doc")
check [ "$pictures" -ge 30 ]

# --- lit images line up with what the backgrounds draw unlit ----------------
for k in 1 2 3 4 5 6 7; do
  check same_region "$assets/Original.png" 15 $((60 * k)) "$assets/BtnSmallInactive.png"
done
check same_region "$assets/RoundLit.png" 0 0 "$assets/BtnSmallActive.png"
# The designer's nine buttons sit where its lit images go.
for place in "15 60" "15 120" "15 180" "15 240" "15 300" "15 360" "15 420" "426 426" "485 426"; do
  read -r x y <<<"$place"
  check same_region "$assets/Designer.png" "$x" "$y" "$assets/BtnSmallInactive.png"
done
# The lit Music and Sound captions cover the unlit ones: each differs from
# the background inside its box, and the background around the box is plain.
for caption in "MusicOn.png 13 276" "SoundOn.png 11 337"; do
  read -r image x y <<<"$caption"
  read -r w h <<<"$(identify -format '%w %h' "$assets/$image")"
  check [ "$(differs "$assets/Original.png" "$x" "$y" "$assets/$image")" != "0" ]
  convert "$assets/Original.png" -crop "$((w + 2))x$((h + 2))+$((x - 1))+$((y - 1))" +repage \
    -fill '#AF4607' -draw "rectangle 1,1 $w,$h" -format '%k' info: >"$work/colours"
  check [ "$(cat "$work/colours")" = "1" ]
done
# Dialog buttons at the places the table gives (the start screen's first two
# places are its indicator boxes).
while IFS= read -r row; do
  picture="$(grep -oE '[A-Za-z0-9]+\.png' <<<"$row" | head -1)"
  case "$row" in *indicator*) row="${row#*round buttons}" ;; esac
  while read -r x y; do
    check same_region "$assets/$picture" "$x" "$y" "$assets/BtnSmallInactive.png"
  done < <(grep -oE '\([0-9]+, [0-9]+\)' <<<"$row" | tr -d '(),')
done < <(sed -n '/^## Dialogs/,/^## /p' "$doc" | grep -E '^\| `[A-Za-z0-9]+\.png` \| [0-9]+ x [0-9]+ \| .*\([0-9]+, [0-9]+\)')

# --- sprite strips: black is only the ground, never inside a figure ---------
# With a black border round each frame the ground is one 4-connected black
# region; any other black region is a hole in a figure that would show the
# background through.
for strip in Hero.png:16 GuardSprites.png:17; do
  name="${strip%%:*}"
  count="${strip##*:}"
  for ((i = 0; i < count; i++)); do
    convert "$assets/$name" -crop "20x22+$((i * 20))+0" +repage "$work/frame.png"
    if [ "$(convert "$work/frame.png" -format '%[fx:maxima]' info:)" = "0" ]; then
      bad "$name frame $i is empty"
      continue
    fi
    regions="$(convert "$work/frame.png" -bordercolor black -border 1 -define connected-components:verbose=true \
      -connected-components 4 null: | grep -cE 'srgba?\(0,0,0[,)]' || true)"
    if [ "$regions" = "1" ]; then ok; else bad "$name frame $i has pure black inside the figure"; fi
  done
done

# --- game-over frames: fuchsia ground in 01..12 only ------------------------
for i in $(seq 0 13); do
  corner="$(hex "$assets/GameOver.png" $((i * 180)) 0)"
  if [ "$i" -eq 0 ] || [ "$i" -eq 13 ]; then
    check [ "$corner" != "FF00FF" ]
  else
    check [ "$corner" = "FF00FF" ]
  fi
done

# --- sounds -----------------------------------------------------------------
u32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
u16() { od -An -t u2 -j "$2" -N 2 "$1" | tr -d ' '; }
tag() { dd if="$1" bs=1 skip="$2" count=4 2>/dev/null; }
sounds=0
for name in $(sed -n '/^## Sounds/,/^## /p' "$doc" | grep -oE '[A-Za-z]+\.wav'); do
  sounds=$((sounds + 1))
  f="$prog/Sounds/$name"
  if [ ! -f "$f" ]; then bad "$name is missing"; continue; fi
  size=$(stat -c %s "$f")
  header="$(tag "$f" 0)$(tag "$f" 8)$(tag "$f" 12) $(u16 "$f" 20) $(u16 "$f" 22) $(u32 "$f" 24) $(u16 "$f" 34) $(tag "$f" 36)"
  if [ "$header" != "RIFFWAVEfmt  1 1 44100 16 data" ]; then bad "$name header: $header"; continue; fi
  data=$(u32 "$f" 40)
  # Sizes agree with the file, and the sound lasts between 10 ms and 2 s.
  check [ "$(u32 "$f" 4)" -eq $((size - 8)) ] && check [ "$data" -eq $((size - 44)) ] &&
    check [ "$data" -ge 882 ] && check [ "$data" -le 176400 ]
done
check [ "$sounds" -eq 8 ]

# --- tunes ------------------------------------------------------------------
be32() { od -An -t x1 -j "$2" -N 4 "$1" | tr -d ' \n' | { read -r h; echo $((16#$h)); }; }
be16() { od -An -t x1 -j "$2" -N 2 "$1" | tr -d ' \n' | { read -r h; echo $((16#$h)); }; }
tunes=0
for f in "$prog"/Music/*.mid; do
  [ -f "$f" ] || continue
  tunes=$((tunes + 1))
  size=$(stat -c %s "$f")
  if [ "$(tag "$f" 0)" != "MThd" ] || [ "$(be32 "$f" 4)" -ne 6 ]; then bad "$f: no MThd header"; continue; fi
  tracks=$(be16 "$f" 10)
  # Walk the chunks: each is an MTrk whose length ends on End of Track, and
  # the last one ends the file.
  at=14
  good=1
  for ((t = 0; t < tracks; t++)); do
    if [ "$(tag "$f" $at)" != "MTrk" ]; then good=0; break; fi
    length=$(be32 "$f" $((at + 4)))
    at=$((at + 8 + length))
    if [ "$at" -gt "$size" ] || [ "$(od -An -t x1 -j $((at - 3)) -N 3 "$f" | tr -d ' \n')" != "ff2f00" ]; then good=0; break; fi
  done
  if [ "$good" = 1 ] && [ "$at" -eq "$size" ] && [ "$tracks" -ge 3 ]; then ok; else bad "$f: malformed track chunks"; fi
done
check [ "$tunes" -ge 3 ]

# --- broken sources stop the generator with the file and line ---------------
gen="$build/bin/cw_assetgen"
while IFS='|' read -r file text expected; do
  rm -rf "$work/src" "$work/prog"
  cp -r "$src/assets" "$work/src"
  mkdir -p "$work/prog"
  cp -r "$prog/Fonts" "$work/prog/"
  printf '%b' "$text" >"$work/src/$file"
  if out="$(SDL_VIDEODRIVER=offscreen "$gen" "$work/src" "$work/prog" 2>&1)"; then
    bad "$file was accepted"
  elif grep -qF "$expected" <<<"$out"; then ok; else bad "$file: unexpected message: $out"; fi
done <<'CASES'
art/9-bad.txt|grid Odd\n....\n...\nend\n|9-bad.txt:1: grid "Odd" has rows of different lengths
art/9-bad.txt|grid Odd\n.@..\nend\n|uses '@', which is not in the palette
art/9-bad.txt|mirror Twin Nobody\n|9-bad.txt:1: no grid named "Nobody"
music/Bad.txt|track A\nC4/4\ntrack B\nC4/2\n|track "B" lasts 960 ticks, the first 480
music/Bad.txt|track A\nH4/4\n|Bad.txt:2: not a note: "H4"
music/Bad.txt|track A\nrepeat 2\nC4/4\n|a "repeat" has no "endrepeat"
CASES

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

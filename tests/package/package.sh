#!/usr/bin/env bash
# The Debian package, installed as on a fresh system: cpack builds it from the
# Release build; dpkg installs it into an empty root whose package list holds
# only this machine's runtime packages named in its Depends, so dpkg itself
# checks them, versions included; lintian finds no error and no warning in
# it; the installed tree is the install layout (program and level tool in
# games/ alone, read-only files with nothing a player of the build folder
# added and no fonts of its own, icons at every size, menu entry, metainfo,
# manual pages, copyright and changelog); the program is built hardened
# (PIE, full RELRO, immediate binding, stack protector, fortified
# functions); desktop-file-validate and appstreamcli accept what it
# installed; the installed program answers --version and --help with no
# display; and, started from the scratch root under Xvfb by an unprivileged
# user, the game shows its start screen with the menu entry's class and an
# icon, and leaves every installed file as it was.
# Usage: package.sh <build dir> <source dir>
set -euo pipefail
build="$1"
src="$2"
# The end-to-end helpers (a private display, starting the program, windows by
# caption); they want a folder to copy as the program folder, and this
# script's small one will do: the game here is the installed one.
source "$src/tests/e2e/lib/x11.sh" "$src/tests/package"

id=io.github.cavewright.Cavewright
version="$(tr -d '[:space:]' <"$src/VERSION")"
[ "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" = "$version" ] ||
  fail "the build's project version is not $version, the VERSION file's"

# --- the package -------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$E2E_TMP/pkg") >"$E2E_TMP/cpack.log" 2>&1 ||
  { cat "$E2E_TMP/cpack.log" >&2; fail "cpack failed"; }
deb="$E2E_TMP/pkg/cavewright_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = cavewright ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), the project's is $version"
[ "$(field Section)" = games ] || fail "section $(field Section)"
field Maintainer | grep -qE '^[^<]+ <[^@>]+@[^>]+>$' || fail "maintainer \"$(field Maintainer)\" is no name with an address"
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no long text"
depends="$(field Depends)"
has() { grep -qE "(^|[ ,|])$1( |,|$)" <<<"$2"; }
for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libfontconfig1 fonts-liberation2; do
  has "$p" "$depends" || fail "Depends lacks $p: $depends"
done
# The music is off until the player turns it on: its sound font is only
# recommended.
! has timgm6mb-soundfont "$depends" || fail "the sound font is a hard dependency: $depends"
has timgm6mb-soundfont "$(field Recommends)" || fail "Recommends lacks the sound font: $(field Recommends)"

# No error and no warning (lintian exits non-zero on either).
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$E2E_TMP/lintian.log")"

# --- installed into a scratch root -------------------------------------------
# Its package list: this machine's entries for every package the Depends name
# (the game runs here, so they are installed) and nothing else.
root="$E2E_TMP/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
names="$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:any//; s/ //g' | grep -v '^$' | sort -u)"
awk -v names="$(tr '\n' ' ' <<<"$names")" '
  BEGIN { RS = ""; ORS = "\n\n"; n = split(names, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
  { if (match($0, /(^|\n)Package: [^\n]+/)) { p = substr($0, RSTART, RLENGTH); sub(/^\n?Package: /, "", p); if (p in want) print } }
' /var/lib/dpkg/status >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --log=/dev/null -i "$deb" >"$E2E_TMP/dpkg.log" 2>&1 ||
  { grep -v "files list file for package" "$E2E_TMP/dpkg.log" >&2; fail "dpkg cannot install the package into a fresh root"; }
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' cavewright | grep -q "install ok installed" ||
  fail "dpkg does not list the package as installed"

usr="$root/usr"
data="$usr/share/games/cavewright"
[ -x "$usr/games/cavewright" ] && [ -x "$usr/games/cavewright-levels" ] && [ -x "$usr/games/cavewright-solve" ] ||
  fail "no program, level tool or solver in games/"
[ ! -e "$usr/bin" ] || fail "the package installs into /usr/bin: $(ls "$usr/bin")"
"$usr/games/cavewright-levels" check "$data/Level Maps/Cavewright.lms" >/dev/null ||
  fail "the installed cavewright-levels cannot check the installed Cavewright set"

# Hardened as the distribution builds: a position-independent executable,
# relocations read-only after start (full RELRO: immediate binding), the
# stack protector and the fortified C functions; every unit of the game
# compiled with the stack clash and control-flow protections (where the
# compiler has them) at the distribution's -O2, as the build's debugging
# data records. Only the hardened build (scripts/buildflags.sh, as
# scripts/test.sh builds) has them: a plain Release build skips these checks.
prog="$usr/games/cavewright"
if grep -q -- '-z,now' <<<"$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")"; then
  # (Read whole first: grep -q would end the pipe early under pipefail.)
  elf="$(readelf -hldW "$prog")"
  syms="$(readelf -sW --dyn-syms "$prog")"
  grep -qE 'Type:[[:space:]]+DYN' <<<"$elf" || fail "the program is no PIE"
  grep -q GNU_RELRO <<<"$elf" || fail "the program has no RELRO segment"
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$elf" || fail "the program is not bound at start (BIND_NOW)"
  grep -q '__stack_chk_fail' <<<"$syms" || fail "the program has no stack protector"
  # (No grep -q at the end of a pipe: once it has its match it ends, and the
  # grep before it, still writing, fails the pipe under pipefail.)
  fortified="$(grep -oE '__[a-z0-9_]+_chk(@|[[:space:]]|$)' <<<"$syms" | grep -v '^__stack_chk_fail' || true)"
  [ -n "$fortified" ] ||
    fail "the program calls no fortified function (_FORTIFY_SOURCE)"
  producers="$(readelf --debug-dump=info "$build/Cavewright/cavewright" 2>/dev/null | grep 'DW_AT_producer' | grep -F 'GNU C++')" ||
    fail "the build's program records no compiler flags"
  wanted=(-O2 -fstack-protector-strong -fstack-clash-protection)
  [ "$(uname -m)" = x86_64 ] && wanted+=(-fcf-protection)
  for flag in "${wanted[@]}"; do
    ! grep -vqF -- " $flag" <<<"$producers" || fail "a unit of the program is compiled without $flag"
  done
  ! grep -qE -- ' -O3( |$)' <<<"$producers" || fail "a unit of the program is compiled with -O3, not the distribution's -O2"
else
  echo "package: the hardening checks need the hardened build (source scripts/buildflags.sh); skipped"
fi

# The licence: a machine-readable copyright file naming the GPL 3 or later
# from the system's copy, and a changelog whose last entry is this version.
doc="$usr/share/doc/cavewright"
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$doc/copyright" && grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" ||
  fail "the copyright file does not name the GPL 3 or later"
[ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's last entry is not version $version"
# Only the build's own files, never a player's: the eight folders, the shipped
# sets built afresh from their text (no completion counted), the shipped
# tunes and help pages, no scores, options or saved games.
listing() { (cd "$1" && ls -1 | sort); }
[ "$(listing "$data")" = "$(printf '%s\n' Assets Demos Help Icons "Level Maps" Music Sounds | sort)" ] ||
  fail "the data folder holds: $(listing "$data" | tr '\n' ' ')"
# The names in a folder of files whose names match $2, without extensions.
stems() { (cd "$1" && ls -1 | grep -E "$2" | sed -E 's/\.[^.]*$//' | sort); }
[ "$(stems "$data/Music" .)" = "$(stems "$src/assets/music" '\.txt$')" ] || fail "Music holds more or less than the shipped tunes"
[ "$(listing "$data/Help")" = "$(listing "$src/assets/help" | grep -vx README)" ] || fail "Help holds more or less than the help pages"
[ "$(stems "$data/Level Maps" '\.lms$')" = "$(stems "$src/levels" '\.txt$' | grep -vx CMakeLists)" ] ||
  fail "Level Maps holds more or less than the shipped sets"
# Each set's level names beside it, and nothing else.
[ "$(stems "$data/Level Maps" '\.names$')" = "$(stems "$data/Level Maps" '\.lms$')" ] &&
  [ "$(listing "$data/Level Maps" | grep -vcE '\.(lms|names)$')" = 0 ] ||
  fail "Level Maps holds other files than the sets and their names: $(listing "$data/Level Maps" | tr '\n' ' ')"
levels_tool="$build/bin/cavewright-levels"
for text in "$src"/levels/*.txt; do
  [ "${text##*/}" = CMakeLists.txt ] && continue
  name="$(basename "$text" .txt)"
  "$levels_tool" build "$text" -o "$E2E_TMP/fresh.lms" >/dev/null || fail "cannot build $text"
  cmp -s "$E2E_TMP/fresh.lms" "$data/Level Maps/$name.lms" || fail "the installed $name.lms is not the shipped set as built"
done
for f in Assets/Intro.png Assets/Original.png Sounds/DigHole.wav; do
  [ -s "$data/$f" ] || fail "no $f in the data folder"
done

for n in 16 24 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${n}x${n}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${n}x${n} icon"
  [ "$(identify -format '%wx%h %[channels]' "$icon")" = "${n}x${n} srgba" ] ||
    fail "the ${n}x${n} icon is $(identify -format '%wx%h %[channels]' "$icon")"
done

desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "TryExec=cavewright" "$desktop" && grep -qx "Exec=cavewright" "$desktop" && grep -qx "Icon=$id" "$desktop" && grep -qx "Categories=Game;ArcadeGame;" "$desktop" ||
  fail "the desktop entry does not start cavewright with its icon among the arcade games"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry does not name the windows' class"
# The windows' icons are the menu's.
for n in 16 32 48 64 128; do
  cmp -s "$data/Icons/cavewright-$n.png" "$usr/share/icons/hicolor/${n}x$n/apps/$id.png" ||
    fail "the windows' $n px icon is not the menu's"
done
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "the metainfo names no licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not name the desktop entry"
# The screenshot the metainfo names is kept in the repository.
shot="$(sed -n 's|.*<image>.*/main/\(.*\)</image>.*|\1|p' "$metainfo")"
[ -n "$shot" ] && [ "$(identify -format '%wx%h' "$src/$shot" 2>/dev/null)" = 640x480 ] ||
  fail "the metainfo's screenshot \"$shot\" is not a 640 x 480 picture in the repository"

man="$usr/share/man/man6/cavewright.6.gz"
page="$(zcat "$man")"
grep -qF -- '\-\-version' <<<"$page" || fail "no manual page naming the options at $man"
for section in FILES ENVIRONMENT; do
  grep -qx "\.SH $section" <<<"$page" || fail "the manual page has no $section"
done
grep -q 'XDG_DATA_HOME' <<<"$page" || fail "the manual page does not name the player's folder"
page="$(zcat "$usr/share/man/man6/cavewright-levels.6.gz")"
grep -q '^\.SH SYNOPSIS' <<<"$page" || fail "cavewright-levels has no manual page"

# --- the installed program ---------------------------------------------------
# --version and --help answer without a display: with none, opening a window
# would fail.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$prog" --version)" ||
  fail "cavewright --version failed"
[ "$(head -n1 <<<"$out")" = "Cavewright $version" ] && grep -q "GPLv3+" <<<"$out" ||
  fail "cavewright --version printed \"$out\""
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$prog" --help >"$E2E_TMP/help.txt" ||
  fail "cavewright --help failed"
grep -q -- "--version" "$E2E_TMP/help.txt" && grep -q "^usage: cavewright" "$E2E_TMP/help.txt" ||
  fail "cavewright --help printed: $(cat "$E2E_TMP/help.txt")"

# Started from the scratch root, by a user who may not write the install (as
# root, "nobody").
snapshot() {
  (cd "$root" && find usr -printf '%y %m %s %T@ %p %l\n' | sort && find usr -type f -exec md5sum {} + | sort)
}
chmod 755 "$E2E_TMP"
mkdir -p "$E2E_TMP/home" "$E2E_TMP/xdg"
if [ "$(id -u)" = 0 ]; then
  chown nobody:nogroup "$E2E_TMP/home" "$E2E_TMP/xdg"
  E2E_RUN_AS="setpriv --reuid=nobody --regid=nogroup --clear-groups"
else
  chmod -R a-w "$usr"
  trap 'chmod -R u+w "$usr"; e2e_cleanup' EXIT
fi
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/xdg"
before="$(snapshot)"

e2e_start_display
start_program "$usr/games" "$E2E_TMP/game.log"
E2E_GAME_PID=$PROGRAM_PID
intro="$(e2e_wait_window "Intro Screen")"
e2e_geometry "$intro"
[ "${WW}x$WH" = "$(identify -format '%wx%h' "$data/Assets/Intro.png")" ] || fail "the start screen is ${WW}x$WH"
# Its title band is the installed start picture's.
e2e_wait_until "the start screen's picture" bash -c "
  import -window root '$E2E_TMP/intro.png' &&
  convert '$E2E_TMP/intro.png' -crop 250x40+$((WX + 50))+$((WY + 10)) +repage '$E2E_TMP/shown.png' &&
  convert '$data/Assets/Intro.png' -crop 250x40+50+10 +repage '$E2E_TMP/asset.png' &&
  [ \"\$(compare -metric AE '$E2E_TMP/shown.png' '$E2E_TMP/asset.png' null: 2>&1)\" = 0 ]"
# The player's files go to their own folder, and no message says one could
# not be written: the area under where a message box would open is still the
# start picture's.
e2e_wait_until "the options in \$XDG_DATA_HOME/cavewright" test -s "$XDG_DATA_HOME/cavewright/Cavewright.opt"
import -window root "$E2E_TMP/after.png"
convert "$E2E_TMP/after.png" -crop 50x25+$((WX + 15))+$((WY + 135)) +repage "$E2E_TMP/shown2.png"
convert "$data/Assets/Intro.png" -crop 50x25+15+135 +repage "$E2E_TMP/asset2.png"
[ "$(compare -metric AE "$E2E_TMP/shown2.png" "$E2E_TMP/asset2.png" null: 2>&1)" = 0 ] ||
  fail "a message box covers the start screen: $(cat "$E2E_TMP/game.log")"
# Its class is the menu entry's id, and it carries the installed icon.
e2e_window_identity "$intro" "$id"
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
[ "$(snapshot)" = "$before" ] || fail "the game changed the installed files: $(diff <(echo "$before") <(snapshot) | head -5)"

echo "package: cavewright_${version} installs into a fresh root and starts from it"

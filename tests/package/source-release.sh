#!/usr/bin/env bash
# The source release as a distribution downloads it: scripts/source-release.sh
# makes cavewright-VERSION.tar.gz of HEAD, well under 2 MB, with one top
# folder cavewright-VERSION/ holding exactly the tracked files (no build
# folder, no built file), the same bytes when made again; unpacked, it
# configures and builds the game in Release, which answers --version with
# the version of the VERSION file.
# Usage: source-release.sh <build dir> <source dir>   (77: not a git checkout)
set -euo pipefail
src="$2"
git -C "$src" rev-parse --verify --quiet HEAD >/dev/null ||
  { echo "source-release: skipped: $src is not a git checkout"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version="$(git -C "$src" show HEAD:VERSION | tr -d '[:space:]')"
top="cavewright-$version"
tarball="$("$src/scripts/source-release.sh" HEAD "$tmp/out")" || fail "source-release.sh failed"
[ "$tarball" = "$tmp/out/$top.tar.gz" ] && [ -f "$tarball" ] || fail "the tarball is \"$tarball\", not $top.tar.gz"
size="$(stat -c %s "$tarball")"
[ "$size" -gt 100000 ] && [ "$size" -lt 2000000 ] || fail "the tarball holds $size bytes"
list="$(tar tzf "$tarball")"
[ "$(cut -d/ -f1 <<<"$list" | sort -u)" = "$top" ] || fail "more than the one top folder $top: $(cut -d/ -f1 <<<"$list" | sort -u | head -3)"
files="$(sed -n "s|^$top/||p" <<<"$list" | grep -v -e '/$' -e '^$' | sort)"
tracked="$(git -C "$src" ls-tree -r --name-only HEAD | sort)"
[ "$files" = "$tracked" ] || fail "the tarball is not the tracked files: $(diff <(echo "$files") <(echo "$tracked") | head -5)"
! grep -qE "^$top/(build[^/]*|Cavewright)/|\.(o|a|so|deb|lms)$|CMakeCache\.txt$" <<<"$list" ||
  fail "build output in the tarball: $(grep -E "^$top/(build[^/]*|Cavewright)/|\.(o|a|so|deb|lms)$|CMakeCache\.txt$" <<<"$list" | head -3)"
again="$("$src/scripts/source-release.sh" HEAD "$tmp/again")"
cmp -s "$tarball" "$again" || fail "the same commit gives another tarball"

# Unpacked on its own, it builds.
tar xzf "$tarball" -C "$tmp"
cmake -S "$tmp/$top" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAVEWRIGHT_TESTS=OFF >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log" >&2; fail "the unpacked release does not configure"; }
cmake --build "$tmp/build" --target cavewright -j "${JOBS:-2}" >"$tmp/build.log" 2>&1 ||
  { tail -30 "$tmp/build.log" >&2; fail "the unpacked release does not build"; }
out="$("$tmp/build/Cavewright/cavewright" --version | head -n1)"
[ "$out" = "Cavewright $version" ] || fail "the built game says \"$out\""
echo "source-release: $top.tar.gz, $size bytes, builds"

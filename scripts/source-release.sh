#!/usr/bin/env bash
# Makes the source release a distribution downloads: cavewright-VERSION.tar.gz
# with one top folder cavewright-VERSION/ holding the tracked files of a
# commit, as `git archive` gives them (nothing built, nothing untracked; the
# same commit gives the same bytes). VERSION is that commit's VERSION file.
# Usage: source-release.sh [COMMIT] [OUTPUT FOLDER]
#   COMMIT defaults to HEAD (a release is cut from its tag, e.g. v0.1.0, which
#   must name the version in VERSION); the tarball goes to the current folder
#   unless a folder is given. Prints the tarball's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:-HEAD}"
out="${2:-.}"
git -C "$root" rev-parse --verify --quiet "$ref^{commit}" >/dev/null ||
  { echo "source-release.sh: no commit \"$ref\" in $root" >&2; exit 2; }
version="$(git -C "$root" show "$ref:VERSION" 2>/dev/null | head -n1 | tr -d '[:space:]')"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "source-release.sh: $ref has no VERSION of the form X.Y.Z (\"$version\")" >&2; exit 2; }
# A tag named like a version must be that version.
if [[ "$ref" =~ ^v[0-9] ]] && [ "$ref" != "v$version" ]; then
  echo "source-release.sh: tag $ref is not version $version (VERSION)" >&2
  exit 2
fi
mkdir -p "$out"
tarball="$(cd "$out" && pwd)/cavewright-$version.tar.gz"
git -C "$root" archive --format=tar.gz --prefix="cavewright-$version/" -o "$tarball" "$ref"
echo "$tarball"

#!/usr/bin/env bash
# Builds the game with the distribution's flags (scripts/buildflags.sh) and
# makes its Debian package: build-deb/cavewright_VERSION_ARCH.deb, which
# `sudo apt install ./build-deb/cavewright_*.deb` installs.
# Usage: build-deb.sh [build folder]   (default build-deb)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-deb}"
cd "$root"
source "$root/scripts/buildflags.sh"
cmake --preset deb -B "$build" "${hardened[@]}"
cmake --build "$build"
(cd "$build" && cpack -G DEB)

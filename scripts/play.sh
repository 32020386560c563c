#!/usr/bin/env bash
# Installs what is missing, builds the Release program folder and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAVEWRIGHT_TESTS=OFF
cmake --build "$root/build" --target program_folder
echo "Starting $root/build/Cavewright/cavewright"
exec "$root/build/Cavewright/cavewright"

#!/usr/bin/env bash
# Installs what is missing, builds the Release program folder and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
(cd "$root" && cmake --preset play)
cmake --build "$root/build" --target program_folder
echo "Starting $root/build/Cavewright/cavewright"
exec "$root/build/Cavewright/cavewright"

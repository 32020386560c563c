#!/usr/bin/env bash
# Checks that every #include between the program's source folders points down
# the list of layers (docs/architecture.md, "The layers"):
#
#   app          the program and the start screen
#   playwindow   the play window
#   extras       the Extras menu
#   design records   the design tools and the player's records (siblings: neither includes the other)
#   dialogs      the shared dialogs (notice, question, help, credits)
#   platform     our window toolkit over SDL2
#   engine       the rules and the data
#
# A file may include its own folder and any folder below it, never one above
# it or a sibling. Prints each include that breaks this and exits 1.
# Argument: the source folder (default: this script's project).
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$src"

declare -A rank=(
  [app]=0 [playwindow]=1 [extras]=2 [design]=3 [records]=3 [dialogs]=4 [platform]=5 [engine]=6
)

bad=0
for folder in "${!rank[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file="${line%%:*}"
    rest="${line#*:}"
    lineno="${rest%%:*}"
    target="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$rest")"
    [ "$target" = "$folder" ] && continue
    [ -n "${rank[$target]+x}" ] || continue  # not one of the layers (system or generated)
    if [ "${rank[$target]}" -le "${rank[$folder]}" ]; then
      echo "$file:$lineno: $folder/ may not include $target/ (see docs/architecture.md, The layers)"
      bad=1
    fi
  done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$folder" --include='*.cpp' --include='*.h' || true)
done

if [ "$bad" = 1 ]; then exit 1; fi
echo "layers: every include points down"

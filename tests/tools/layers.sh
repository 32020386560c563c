#!/usr/bin/env bash
# The includes between source folders point down the layers; and the check
# itself notices an include that points up or sideways.
# Arguments: build dir, source dir.
set -euo pipefail
src="$2"
check="$src/scripts/check-layers.sh"
"$check" "$src"

source "$(dirname "$0")/lib.sh"
mkdir -p "$work"/{engine,platform,dialogs,design,records,extras}
printf '#include "engine/Global.h"\n#include <vector>\n' >"$work/dialogs/Ok.h"
printf '#include "design/Organize.h"\n' >"$work/records/Sideways.cpp"
printf '#include "extras/Extras.h"\n' >"$work/design/Up.cpp"
printf '  #include "dialogs/YesNo.h"\n' >"$work/engine/Down.cpp"
rc=0
"$check" "$work" >"$work/out" || rc=$?
[ "$rc" = 1 ] || fail "the check passed a tree with bad includes"
for want in "records/Sideways.cpp:1: records/ may not include design/" \
            "design/Up.cpp:1: design/ may not include extras/" \
            "engine/Down.cpp:1: engine/ may not include dialogs/"; do
  grep -qF "$want" "$work/out" || fail "missing '$want' in: $(cat "$work/out")"
done
if grep -q "Ok.h" "$work/out"; then fail "a downward include was reported"; fi
echo "layers: ok"

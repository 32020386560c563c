#!/usr/bin/env bash
# The includes between source folders point down the layers; and the check
# itself notices an include that points up or sideways.
# Arguments: build dir, source dir.
set -euo pipefail
src="$2"
check="$src/scripts/check-layers.sh"
"$check" "$src"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{engine,platform,dialogs,design,records,extras}
printf '#include "engine/Global.h"\n#include <vector>\n' >"$work/dialogs/Ok.h"
printf '#include "design/Organize.h"\n' >"$work/records/Sideways.cpp"
printf '#include "extras/Extras.h"\n' >"$work/design/Up.cpp"
printf '  #include "dialogs/YesNo.h"\n' >"$work/engine/Down.cpp"
rc=0
"$check" "$work" >"$work/out" || rc=$?
[ "$rc" = 1 ] || { echo "FAIL: the check passed a tree with bad includes" >&2; exit 1; }
for want in "records/Sideways.cpp:1: records/ may not include design/" \
            "design/Up.cpp:1: design/ may not include extras/" \
            "engine/Down.cpp:1: engine/ may not include dialogs/"; do
  grep -qF "$want" "$work/out" || { echo "FAIL: missing '$want' in:" >&2; cat "$work/out" >&2; exit 1; }
done
if grep -q "Ok.h" "$work/out"; then echo "FAIL: a downward include was reported" >&2; exit 1; fi
echo "layers: ok"

#!/usr/bin/env bash
# The rooms' include order: sim/ and settings/ at the bottom, then screen/, then app/, then the
# two shells side by side; no room includes one above it, neither shell includes the other, and
# no core file includes a window-system header (the pool's Windows half in sim/ excepted).
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 1
declare -A rank=([sim]=0 [settings]=0 [screen]=1 [app]=2 [win32]=3 [x11]=3)
bad=0
for room in "${!rank[@]}"; do
  for f in "$room"/*.h "$room"/*.cpp; do
    [[ -f $f ]] || continue
    while IFS= read -r inc; do
      to=${inc%%/*}
      [[ -n ${rank[$to]:-} && $to != "$room" ]] || continue
      if ((rank[$to] >= rank[$room])); then
        echo "$f includes $inc: $to is not below $room"; bad=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
    if ((rank[$room] < 3)) && [[ $f != sim/win32_workers.cpp ]] &&
       grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows\.h|X11/)' "$f"; then
      echo "$f: a core file includes a window-system header"; bad=1
    fi
  done
done
((bad == 0)) && echo "layout: the rooms include downwards only"
exit $bad

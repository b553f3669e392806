#!/usr/bin/env bash
# plx's frame deadlines over 1000 ticks, read from its own waits (each ppoll's end, by a
# preloaded shim) rather than timed: every deadline it waits for lies on the 10 ms grid of the
# first, however late the machine wakes it, so the rate holds at 100 a second without drift.
# This judges the schedule, not the machine: a busy machine makes ticks late, never the grid.
#   schedule_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
SUPPORT=$(cd "$(dirname "$0")/../../support" && pwd)
plx_x11_session_start 1024x768x24

shim=$PLX_SESSION_DIR/ppollLog.so
"${CC:-cc}" -shared -fPIC -O2 -o "$shim" "$SUPPORT/ppollLog.c" -ldl
log=$PLX_SESSION_DIR/deadlines
PLX_PPOLL_LOG=$log LD_PRELOAD=$shim "$PLX" --root --count 5 --ticks 1000
# The waits with time left (a wait of 0 is a deadline already passed), their deadlines against
# the grid of the first: k periods after it, and how far off the grid (ns).
read -r waits ticks worst off < <(awk '$2 == 1 { d[n++] = $1 } END {
  worst = 0; off = 0
  for (i = 0; i < n; i++) {
    k = int((d[i] - d[0]) / 1e7 + 0.5); r = d[i] - d[0] - k * 1e7; if (r < 0) r = -r
    if (r > worst) worst = r
    if (r > 1e6) off++
  }
  printf "%d %d %d %d\n", n, int((d[n - 1] - d[0]) / 1e7 + 0.5), worst, off }' "$log")
echo "schedule: $waits waits over $ticks periods, the farthest $((worst / 1000)) us off the grid, $off over 1 ms"
check "the waits span about 1000 periods ($ticks)" test "$ticks" -ge 900 -a "$ticks" -le 1001
check "every deadline is on the 10 ms grid (at most 1 in 100 over 1 ms off: $off of $waits)" \
  test $((off * 100)) -le "$waits"
finish

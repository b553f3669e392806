#!/usr/bin/env bash
# plx's frame deadlines over 1000 ticks, as it computed them (its clock readings and ppoll
# timeouts, by a preloaded shim), not timed: each deadline served within its period is followed
# by one exactly a period (10 ms) later, to the nanosecond, however late the machine wakes plx,
# so the rate holds at 100 a second without drift. Only a deadline served a whole period late
# may start a new grid; where that is more than 5 % of them the machine is too busy to judge
# (skip, 77).
#   schedule_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
SUPPORT=$(cd "$(dirname "$0")/../../support" && pwd)
plx_x11_session_start 1024x768x24

shim=$PLX_SESSION_DIR/ppollLog.so
"${CC:-cc}" -shared -fPIC -O2 -o "$shim" "$SUPPORT/ppollLog.c" -ldl
log=$PLX_SESSION_DIR/deadlines
PLX_PPOLL_LOG=$log LD_PRELOAD=$shim "$PLX" --root --count 5 --ticks 1000
# Waits for one deadline in a row form a group (an event may end a wait early); a wait of 0
# (the deadline already passed) marks the machine as behind. For each next deadline: in time
# (the last wait for the one before ended well within a period of it) it must be exactly one
# period on; otherwise the step is not judged.
read -r deadlines judged late off < <(awk -v P=10000000 '
  { if ($1 == 0) { behind = 1; next }
    if (n == 0 || $1 != d[n - 1]) { d[n] = $1; b[n] = behind; behind = 0; n++ }
    r[n - 1] = $2 }
  END {
    judged = 0; late = 0; off = 0
    for (i = 1; i < n; i++) {
      if (b[i] || r[i - 1] - d[i - 1] >= P - 2000000) { late++; continue }
      judged++
      if (d[i] - d[i - 1] != P) off++
    }
    printf "%d %d %d %d\n", n, judged, late, off }' "$log")
echo "schedule: $deadlines deadlines, $judged steps judged, $late served late (not judged), $off off the grid"
if ((late * 20 > deadlines)); then
  echo "SKIP: the machine is too busy to judge the schedule ($late of $deadlines deadlines served late)"
  exit 77
fi
check "about 1000 deadlines ($deadlines)" test "$deadlines" -ge 950 -a "$deadlines" -le 1002
check_eq "every deadline served in time is followed by one exactly 10 ms later" 0 "$off"
finish

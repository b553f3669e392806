#!/usr/bin/env bash
# The densest field the dialog accepts (Add 32767, Size 32767, Random Size off: every ring touches
# every other, and a tick takes seconds): a double-click ends the program within 250 ms of its
# second click, while a tick runs.
source "$(dirname "$0")/lib/common.sh"
plx_session_start

reg_set MAX_MAL 32767
reg_set SIZE_MAL 32767
reg_set SIZE_RANDOM 0
t0=$(_plx_now_us)
plx_wine_bg "$PLX_SESSION_DIR/s.log" "$SCR" /s
pid=$PLX_PID
black() {  # enough ring pixels on the screen: a tick has drawn the field
  local s=$PLX_SESSION_DIR/b.png
  plx_screenshot "$s"
  (($(plx_pixels count "$s" 000000) > 1000))
}
# Placing 32767 balls reads SIZE_RANDOM 32767 times, and the first tick takes seconds.
check "the field is drawn" plx_poll 120 black
echo "first frame $((($(_plx_now_us) - t0) / 1000)) ms after the start"
# The rings cover the whole screen, so the pixels no longer change: the process's CPU time
# shows that the ticks go on (several threads, seconds each).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }  # user + system, 1/100 s
c0=$(cpu_ticks)
busy() { (($(cpu_ticks) - c0 > 100)); }
check "it ticks on: more than a second of CPU time" plx_poll 60 busy
echo "memory of the process: $(awk '/^VmRSS/ { print $2, $3 }' "/proc/$pid/status")"

# The ticks follow each other at once, so the double-click lands in one.
xdotool mousemove 500 400 click --repeat 2 --delay 80 1
t1=$(_plx_now_us)
# Its own 5 ms loop, not plx_poll's 50 ms, so that the time measured is the process's.
while _plx_pid_alive "$pid" && (($(_plx_now_us) - t1 < 10000000)); do sleep 0.005; done
ms=$((($(_plx_now_us) - t1) / 1000))
echo "the process ended ${ms} ms after the second click"
check "a double-click ends it" _plx_pid_gone "$pid"
check "within 250 ms of the second click" test "$ms" -le 250
wait "$pid" 2>/dev/null && rc=0 || rc=$?
check_eq "exit status 0" 0 "$rc"
finish

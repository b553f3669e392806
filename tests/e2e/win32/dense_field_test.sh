#!/usr/bin/env bash
# The densest field the dialog accepts (Add 32767, Size 32767, Random Size off: every ring touches
# every other, and a tick takes seconds): a double-click ends the program within 250 ms of its
# second click, while a tick runs, and also before the field's first frame is drawn (while it
# is placed or its first tick runs).
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

reg_set MAX_MAL 32767
reg_set SIZE_MAL 32767
reg_set SIZE_RANDOM 0

# The time from a double-click (the end of xdotool's second click) to the end of process PID,
# in ms; its own 5 ms loop, not plx_poll's 50 ms, so that the time measured is the process's.
double_click_ms() {
  local pid=$1 t1
  xdotool mousemove 500 400 click --repeat 2 --delay 80 1
  t1=$(_plx_now_us)
  while _plx_pid_alive "$pid" && (($(_plx_now_us) - t1 < 10000000)); do sleep 0.005; done
  echo $((($(_plx_now_us) - t1) / 1000))
}

# A double-click ends the running PLX.scr (pid in $pid) within 250 ms, with status 0.
#   ends_on_double_click WHEN LABEL
ends_on_double_click() {
  local ms rc
  ms=$(double_click_ms "$pid")
  echo "$1: the process ended ${ms} ms after the second click"
  check "a double-click $2 ends it" _plx_pid_gone "$pid"
  check "within 250 ms of the second click" test "$ms" -le 250
  if _plx_pid_gone "$pid"; then
    wait "$pid" 2>/dev/null && rc=0 || rc=$?
    check_eq "exit status 0" 0 "$rc"
  fi
  kill -KILL "$pid" 2>/dev/null || true
}

# Before the first frame: the field is placed (32767 reads of SIZE_RANDOM, from the registry
# once and then from memory) and its first tick, seconds long, runs. The window is there, but
# no ring is drawn yet.
plx_wine_bg "$PLX_SESSION_DIR/start.log" "$SCR" /s
pid=$PLX_PID
check "the window opens" plx_wait_window_name '^PLX$' 60 >/dev/null
first=$PLX_SESSION_DIR/first.png
plx_screenshot "$first"
check "no ring is drawn yet" test "$(plx_pixels count "$first" 000000)" -le 1000
ends_on_double_click "before the first frame" "before the first frame"

t0=$(_plx_now_us)
plx_wine_bg "$PLX_SESSION_DIR/s.log" "$SCR" /s
pid=$PLX_PID
black() {  # enough ring pixels on the screen: a tick has drawn the field
  local s=$PLX_SESSION_DIR/b.png
  plx_screenshot "$s"
  (($(plx_pixels count "$s" 000000) > 1000))
}
# The first tick takes seconds.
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
ends_on_double_click "while ticking" "while a tick runs"
finish

#!/usr/bin/env bash
# plx's frame ticks: 90 to 104 a second, and no burst of catch-up ticks after SIGSTOP/SIGCONT.
#   timing_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start 1024x768x24

# 500 ticks: 5 s at 100 a second.
t0=$(_plx_now_us)
"$PLX" --root --ticks 500
t1=$(_plx_now_us)
rate=$((500 * 1000000 * 10 / (t1 - t0)))  # tenths of ticks per second
echo "tick rate: $((rate / 10)).$((rate % 10)) ticks/s"
check "90 to 104 ticks a second ($((rate / 10)).$((rate % 10)))" test "$rate" -ge 900 -a "$rate" -le 1040

# One ball at up to 1 px per tick: stopped for 2 s (200 ticks' time), then continued, it moves
# on from where it was, not 200 px at once.
ball_box() { plx_pixels bbox "$1" 000000; }
shot_to() { import -silent -window root -depth 8 "$1" </dev/null; }
tl=$(_plx_now_us)
plx_x11_bg "$PLX_SESSION_DIR/stop" "$PLX" --root --count 1 --speed 15 --size 300 --no-random-size \
  --background '#0000ff' --ticks 400
plx_poll 5 count_at_least 10 000000
shot_to "$PLX_SESSION_DIR/before.ppm"
kill -STOP "$PLX_PID"
t0=$(_plx_now_us)
sleep 2  # the length of the stop under test
kill -CONT "$PLX_PID"
moved() { shot_to "$PLX_SESSION_DIR/after.ppm"; [[ $(ball_box "$PLX_SESSION_DIR/after.ppm") != $(ball_box "$PLX_SESSION_DIR/before.ppm") ]]; }
plx_poll 2 moved || true
read -r ax ay _ _ < <(ball_box "$PLX_SESSION_DIR/before.ppm")
read -r bx by _ _ < <(ball_box "$PLX_SESSION_DIR/after.ppm")
dx=$((bx - ax)); dy=$((by - ay))
echo "moved across the stop: $dx, $dy px"
check "the ball moves less than 100 px across the stop ($dx, $dy)" test "${dx#-}" -lt 100 -a "${dy#-}" -lt 100
plx_x11_wait "$PLX_PID" 10
t1=$(_plx_now_us)
check_eq "--ticks 400 ends with status 0" 0 "$PLX_STATUS"
# 400 ticks with a 2 s stop among them take 6 s when the stop is not made up for (4 s with
# a burst of the 200 ticks missed).
check "the ticks missed while stopped are not made up (400 ticks and the stop in $(((t1 - tl) / 1000)) ms)" \
  test $((t1 - tl)) -ge 5600000
finish

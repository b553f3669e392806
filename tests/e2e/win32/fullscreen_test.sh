#!/usr/bin/env bash
# "/s": the field fills the screen in the stored background colour, the defaults are stored,
# the rings move; mouse movement and keys leave it running, a double-click ends it at once.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start
W=1024 H=768

plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
check "the field is painted in the default blue" wait_pixel 3 3 0000ff 20

for v in MAX_MAL:20 SIZE_MAL:400 SPEED_MAL:15 COLOR_FON:16711680 SIZE_RANDOM:1; do
  check "default ${v%%:*} stored as \"${v#*:}\"" test "$(reg_value "${v%%:*}")" = "${v#*:}"
done

# The rings show, then move: polled on screenshots.
rings_shown() { a=$(shot a); black=$(plx_pixels count "$a" 000000); ((black > 200)); }
rings_moved() { b=$(shot b); moved=$(plx_pixels diff "$a" "$b"); ((moved > 100)); }
plx_poll 20 rings_shown || true
blue=$(plx_pixels count "$a" 0000ff)
echo "blue=$blue black=$black of $((W * H))"
check "the background covers most of the screen" test "$blue" -gt $((W * H * 9 / 10))
check "black rings are drawn" test "$black" -gt 200
moved=0
check "the rings move" plx_poll 10 rings_moved
echo "$moved pixels changed"

xdotool mousemove 100 100; sleep 0.2; xdotool mousemove 700 500; sleep 0.2
xdotool key a; xdotool key Escape; xdotool key space
sleep 1
check "mouse movement and key presses do not end it" alive "$pid"

xdotool mousemove 400 300; sleep 0.2
t0=$(date +%s%N)
xdotool click --repeat 2 --delay 80 1
check "a double-click ends it within a second" plx_wait_pid_exit "$pid" 1
echo "ended $(( ($(date +%s%N) - t0) / 1000000 )) ms after the double-click began"
finish

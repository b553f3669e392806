#!/usr/bin/env bash
# "/s": the field fills the screen in the stored background colour, the defaults are stored,
# the rings move; mouse movement and keys leave it running, a double-click ends it at once.
source "$(dirname "$0")/lib/common.sh"
plx_session_start
W=1024 H=768

plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
check "the field is painted in the default blue" wait_pixel 3 3 0000ff 20

for v in MAX_MAL:20 SIZE_MAL:400 SPEED_MAL:15 COLOR_FON:16711680 SIZE_RANDOM:1; do
  check "default ${v%%:*} stored as \"${v#*:}\"" test "$(reg_value "${v%%:*}")" = "${v#*:}"
done

sleep 0.5
a=$(shot a)
sleep 0.5
b=$(shot b)
blue=$(plx_pixels count "$a" 0000ff)
black=$(plx_pixels count "$a" 000000)
echo "blue=$blue black=$black of $((W * H))"
check "the background covers most of the screen" test "$blue" -gt $((W * H * 9 / 10))
check "black rings are drawn" test "$black" -gt 200
check "the rings move" test "$(plx_pixels diff "$a" "$b")" -gt 100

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

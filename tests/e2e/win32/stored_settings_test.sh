#!/usr/bin/env bash
# "/s" uses what is stored: colour, count, size, speed and random size.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

# An empty red field.
reg_set COLOR_FON 255
reg_set MAX_MAL 0
plx_wine_bg "$PLX_SESSION_DIR/a.log" "$SCR" /s
check "the background is the stored red" wait_pixel 3 3 ff0000 20
sleep 0.5
a=$(shot a)
check "a count of 0 draws no ring" test "$(plx_pixels count "$a" ff0000)" -eq $((1024 * 768))
xdotool mousemove 500 300; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "ended" plx_wait_pid_exit "$PLX_PID" 2

# Three resting rings of radius 600 twips (40 pixels), 4 pixels wide, on green.
reg_set COLOR_FON 65280
reg_set MAX_MAL 3
reg_set SIZE_MAL 600
reg_set SPEED_MAL 0
reg_set SIZE_RANDOM 0
plx_wine_bg "$PLX_SESSION_DIR/b.log" "$SCR" /s
check "the background is the stored green" wait_pixel 3 3 00ff00 20
# The rings are drawn by the first ticks; at rest, half a second later nothing has changed.
rings_shown() { b=$(shot b); black=$(plx_pixels count "$b" 000000); ((black > 1200)); }
plx_poll 20 rings_shown || true
sleep 0.5
c=$(shot c)
black=$(plx_pixels count "$b" 000000)
echo "black=$black"
# One ring is about 2*pi*38*4 = 955 pixels; overlaps can only make fewer.
check "three rings of the stored size" test "$black" -gt 1200 -a "$black" -le 3100
check "speed 0: the rings rest" test "$(plx_pixels diff "$b" "$c")" -eq 0
finish

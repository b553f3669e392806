#!/usr/bin/env bash
# plx's own window with fields whose tick runs on a thread of its own: a rubber band over 2000
# still balls still removes them all (input waits for the tick and then runs in order), and on
# the densest field (32767 balls of size 32767, every ring touching every other, a tick of
# seconds) a double-click ends the program at once, with status 0 and nothing on stderr.
#   long_tick_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start 1024x768x24

plx_x11_bg "$PLX_SESSION_DIR/crowd" "$PLX" --count 2000 --speed 0 --size 100
plx_wait_window_name '^PLX$' 10 >/dev/null
check "2000 balls are drawn" plx_poll 10 count_at_least 20000 000000
xdotool mousemove 0 0 mousedown 1 mousemove 500 400 mousemove 1023 767
check "the rubber band is drawn" plx_poll 10 count_at_least 300 ff0000 0 0 1024 4
xdotool mouseup 1
check "the release removed every ball" plx_poll 10 count_at_most 0 000000
check "the band is erased" plx_poll 10 count_at_most 0 ff0000
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"

plx_x11_bg "$PLX_SESSION_DIR/densest" "$PLX" --count 32767 --size 32767 --no-random-size --speed 15
plx_wait_window_name '^PLX$' 10 >/dev/null
# The rings cover the screen; a few ticks in, each takes longer than the double-click.
check "the densest field is drawn" plx_poll 30 count_at_least 1000 000000
xdotool mousemove 500 400
xdotool click --repeat 2 --delay 80 1
t0=${EPOCHREALTIME/[.,]/}
# Its own 5 ms loop (plx_poll steps 50 ms), for at most 10 s.
while kill -0 "$PLX_PID" 2>/dev/null && ((${EPOCHREALTIME/[.,]/} - t0 < 10000000)); do sleep 0.005; done
ms=$(((${EPOCHREALTIME/[.,]/} - t0) / 1000))
echo "densest field: ended $ms ms after the second click"
check "a double-click ends it within 250 ms" test "$ms" -le 250
plx_x11_wait "$PLX_PID" 5
check_eq "with status 0" 0 "$PLX_STATUS"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/densest.err")"
finish

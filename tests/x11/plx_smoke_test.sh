#!/usr/bin/env bash
# Quick runs of plx in a private Xvfb, for the plain and the sanitizer builds alike: a crowded
# field on the pool's threads as a hack, a given window that goes away while drawing, and the
# own window through both gestures to the double-click.
#   plx_smoke_test.sh PLX HOST
source "$(dirname "$0")/../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 640x480x24

PLX_THREADS=4 "$PLX" --root --count 2000 --random-size --ticks 100 2>"$PLX_SESSION_DIR/crowd.err" && rc=0 || rc=$?
check_eq "2000 balls on 4 threads, 100 ticks: status 0" 0 "$rc"
check_eq "2000 balls: nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/crowd.err")"

plx_x11_host "$HOSTPROG" 300 200
plx_x11_bg "$PLX_SESSION_DIR/hack" "$PLX" --window-id "$HACK" --count 500
plx_poll 10 count_at_least 1000 0000ff 0 0 300 200
echo destroy >&7
plx_x11_wait "$PLX_PID" 10
check_eq "the window destroyed: status 0" 0 "$PLX_STATUS"
check_eq "and nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/hack.err")"
echo quit >&7

plx_x11_bg "$PLX_SESSION_DIR/own" "$PLX" --count 10
plx_wait_window_name '^PLX$' 10 >/dev/null
plx_poll 10 count_at_least 100000 0000ff
xdotool mousemove 10 10 mousedown 1 mousemove 200 200 mousemove 600 400 mouseup 1
xdotool mousemove 320 240 mousedown 3 mousemove 400 300 sleep 0.2 mouseup 3
xdotool mousemove 100 100 sleep 0.6 click --repeat 2 --delay 80 1
plx_x11_wait "$PLX_PID" 10
check_eq "own window, gestures, double-click: status 0" 0 "$PLX_STATUS"
check_eq "and nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/own.err")"
finish

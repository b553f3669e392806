#!/usr/bin/env bash
# plx on a depth-16 screen: pixels converted to the visual, as a hack and in its own window.
#   depth16_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start 800x600x16

plx_x11_bg "$PLX_SESSION_DIR/root" "$PLX" --root --background '#ff0000' --count 20
check "the background is red on 16 bits" plx_poll 5 count_at_least 400000 ff0000
check "black balls are drawn" plx_poll 5 count_at_least 100 000000
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/root.err")"

plx_x11_bg "$PLX_SESSION_DIR/own" "$PLX" --background '#0000ff'
check "its own window: blue" plx_poll 5 count_at_least 400000 0000ff
xdotool mousemove 400 300 click --repeat 2 --delay 80 1
plx_x11_wait "$PLX_PID" 5
check_eq "a double-click ends it" 0 "$PLX_STATUS"
finish

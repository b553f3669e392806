#!/usr/bin/env bash
# A display change while "/s" runs (ChangeDisplaySettingsEx from a test tool, under Wine's
# virtual desktop, which follows the new mode): the field's window takes the new screen, so no
# part of the screen is left without the field, and the field runs on.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

# The desktop starts smaller, so that the change makes it grow.
check "the display can be set to 800 x 600" plx_wine "$HOST" display 800 600
plx_wine_bg "$PLX_SESSION_DIR/s.log" "$SCR" /s
pid=$PLX_PID
check "the field shows" wait_pixel 3 3 0000ff 20
wid=$(plx_wait_window_name '^PLX$' 10)
check_eq "the field covers the 800 x 600 screen" "0 0 800 600" "$(plx_window_geometry "$wid")"

# Only the field's colours: the blue background and the black rings (the desktop is another).
only_field() {
  local s=$PLX_SESSION_DIR/only.png
  plx_screenshot "$s"
  [[ $(plx_pixels colors "$s" | awk '$1 != "0000ff" && $1 != "000000"' | wc -l) -eq 0 ]]
}
geometry_is() { [[ $(plx_window_geometry "$wid") == "$1" ]]; }

check "the display grows to 1024 x 768" plx_wine "$HOST" display 1024 768
check "the field's window takes the new screen" plx_poll 10 geometry_is "0 0 1024 768"
check "no part of the screen is left without the field" plx_poll 10 only_field
a=$(shot a)
check "the new strip right of the old screen shows the field" \
  test "$(plx_pixels count "$a" 0000ff 800 0 1024 768)" -gt $((224 * 768 / 2))

check "the display shrinks to 640 x 480" plx_wine "$HOST" display 640 480
check "the field's window follows" plx_poll 10 geometry_is "0 0 640 480"
check "the field still covers the whole screen" plx_poll 10 only_field
b=$(shot b)
moving() { local c; c=$(shot c); [[ $(plx_pixels diff "$b" "$c") -gt 0 ]]; }
check "the field runs on" plx_poll 10 moving
check "the program runs on" alive "$pid"
xdotool mousemove 300 200 click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 5
finish

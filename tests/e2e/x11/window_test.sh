#!/usr/bin/env bash
# plx in its own window under Xvfb: the field, the settings file, the rubber band, a launch,
# clicks too far apart in time or space, unmapping, and the double-click that ends it.
#   window_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24
cfg=$HOME/.config/plx/settings

# A first run: the window covers the screen, the field is the defaults' (blue), and the five
# defaults are written with the registry's names and texts.
plx_x11_bg "$PLX_SESSION_DIR/first" "$PLX"
wid=$(plx_wait_window_name '^PLX$' 10)
check_eq "own window covers the screen" "0 0 1024 768" "$(plx_window_geometry "$wid")"
check "field on the default blue" plx_poll 5 count_at_least 700000 0000ff
check "balls are drawn (black)" plx_poll 5 count_at_least 20 000000
check "settings file written with the defaults" plx_poll 5 test -s "$cfg"
check_eq "defaults as the registry holds them" \
  "COLOR_FON=16711680 MAX_MAL=20 SIZE_MAL=400 SIZE_RANDOM=1 SPEED_MAL=15" "$(sort "$cfg" | tr '\n' ' ' | sed 's/ $//')"
# Unmapped (as iconifying does) it runs on.
xdotool windowunmap "$wid"
check "unmapped, it runs on" stays_alive "$PLX_PID" 1
xdotool windowmap "$wid"
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"
check_eq "SIGTERM ends it by its default action" 143 "$PLX_STATUS"

# Hand-edited texts are read leniently and stay as written; options override without being stored.
printf 'MAX_MAL=30 balls\nSPEED_MAL=0\nCOLOR_FON=255\nSIZE_RANDOM=0\n' >"$cfg"
cp "$cfg" "$PLX_SESSION_DIR/cfg.before"
plx_x11_bg "$PLX_SESSION_DIR/second" "$PLX" --background '#00ff00' --size=300
wid=$(plx_wait_window_name '^PLX$' 10)
check "--background #00ff00 overrides the file's red" plx_poll 5 count_at_least 700000 00ff00
check "30 still balls (black)" plx_poll 5 count_at_least 30 000000
check "the file keeps the user's texts and stores no option" cmp -s "$cfg" "$PLX_SESSION_DIR/cfg.before"

# The rubber band over the whole field removes every ball.
xdotool mousemove 2 2 mousedown 1 mousemove 300 300 mousemove 1020 764
check "the rubber band is drawn in red dots" plx_poll 5 count_at_least 300 ff0000 0 0 1024 4
xdotool mouseup 1
check "the rubber band removed every ball" plx_poll 5 count_at_most 0 000000
check "the band is erased" plx_poll 5 count_at_most 0 ff0000

# A right drag aims (black line, red pulse) and the release launches a red ball.
xdotool mousemove 512 384 mousedown 3 mousemove 540 390 mousemove 600 400
check "the aim line is drawn in black" plx_poll 5 count_at_least 20 000000
check "the pulse ring is red" plx_poll 5 count_at_least 20 ff0000
xdotool mouseup 3
check "the aim line is erased" plx_poll 5 count_at_most 0 000000
check "a red ball was launched" plx_poll 5 count_at_least 20 ff0000
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"

# Clicks 700 ms or 3 px apart keep it running; a double-click ends it with status 0.
printf 'MAX_MAL=5\nSPEED_MAL=15\nCOLOR_FON=16711680\nSIZE_RANDOM=1\nSIZE_MAL=400\n' >"$cfg"
plx_x11_bg "$PLX_SESSION_DIR/third" "$PLX"
wid=$(plx_wait_window_name '^PLX$' 10)
xdotool mousemove 100 100 click 1 sleep 0.7 click 1
check "two clicks 700 ms apart keep it" stays_alive "$PLX_PID" 0.5
xdotool mousemove 200 200 click 1 mousemove 203 200 click 1
check "two clicks 3 px apart keep it" stays_alive "$PLX_PID" 0.5
xdotool mousemove 300 300 click 1 click 3 click 1
check "a right click between two left clicks keeps it" stays_alive "$PLX_PID" 0.5
xdotool mousemove 400 400 sleep 0.6 click --repeat 2 --delay 80 1
plx_x11_wait "$PLX_PID" 5
check_eq "a double-click ends it with status 0" 0 "$PLX_STATUS"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/third.err")"

# Closing the window (WM_DELETE_WINDOW, a window manager's close button) ends it with status 0.
plx_x11_bg "$PLX_SESSION_DIR/fourth" "$PLX"
wid=$(plx_wait_window_name '^PLX$' 10)
"$HOSTPROG" --close "$wid"
plx_x11_wait "$PLX_PID" 5
check_eq "closing the window ends it with status 0" 0 "$PLX_STATUS"
finish

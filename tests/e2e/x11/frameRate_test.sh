#!/usr/bin/env bash
# -fps, as every xscreensaver hack takes it: white text on a black box in the bottom-left corner
# of the own window and of a hack's window, renewed as the frames are counted; without it (or
# with -no-fps after it) no such text.
#   frameRate_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24
CORNER="0 668 320 768"  # where the text is drawn: the field's balls are black, its background green
shot_now() { import -silent -window root -depth 8 "$1" </dev/null; }
# The corner differs from the one in FILE (the text was renewed).
corner_changed() {
  local f=$PLX_SESSION_DIR/now.ppm
  shot_now "$f"
  # shellcheck disable=SC2086
  plx_pixels diff "$1" "$f" $CORNER --min 20 >/dev/null
}

for args in "--fps" "-fps" "-no-fps --fps"; do
  # shellcheck disable=SC2086  # the options as words
  plx_x11_bg "$PLX_SESSION_DIR/own" "$PLX" $args --count 5 --background '#00ff00'
  plx_wait_window_name '^PLX$' 10 >/dev/null
  # shellcheck disable=SC2086
  check "$args: white text in the bottom-left corner" plx_poll 5 count_at_least 60 ffffff $CORNER
  # shellcheck disable=SC2086
  check "$args: on a black box" plx_poll 5 count_at_least 1500 000000 $CORNER
  check "$args: nothing white elsewhere" count_at_most 0 ffffff 320 0 1024 768
  shot_now "$PLX_SESSION_DIR/first.ppm"
  check "$args: the text is renewed" plx_poll 5 corner_changed "$PLX_SESSION_DIR/first.ppm"
  check "$args: still running" alive "$PLX_PID"
  xdotool key Escape
  plx_x11_wait "$PLX_PID" 5
  check_eq "$args: Escape ends it with status 0" 0 "$PLX_STATUS"
done

for args in "" "--fps --no-fps"; do
  # shellcheck disable=SC2086
  plx_x11_bg "$PLX_SESSION_DIR/plain" "$PLX" $args --count 5 --background '#00ff00'
  plx_wait_window_name '^PLX$' 10 >/dev/null
  check "'$args': the field shows" plx_poll 5 count_at_least 700000 00ff00
  # The text would be there after the first frames: a tenth of a second.
  check "'$args': no frame rate in the corner" stays_alive "$PLX_PID" 0.5
  check "'$args': nothing white" count_at_most 0 ffffff
  xdotool key q
  plx_x11_wait "$PLX_PID" 5
  check_eq "'$args': q ends it with status 0" 0 "$PLX_STATUS"
done

# In a hack's window (400x300 at the top left), in that window's own corner.
plx_x11_host "$HOSTPROG" 400 300
plx_x11_bg "$PLX_SESSION_DIR/hack" "$PLX" --root -fps --window-id "$HACK" --background '#00ff00'
# The host's window is white until plx paints it.
check "a hack's window: the field shows" plx_poll 5 count_at_least 100000 00ff00 0 0 400 300
check "a hack's window: white text in its bottom-left corner" plx_poll 5 count_at_least 60 ffffff 0 200 320 300
check "a hack's window: and only there" count_at_most 0 ffffff 0 0 400 200
check "a hack's window: none outside it" count_at_most 0 ffffff 400 0 1024 768
echo destroy >&7
plx_x11_wait "$PLX_PID" 5
check_eq "a hack's window destroyed: status 0" 0 "$PLX_STATUS"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/hack.err")"
echo quit >&7
finish

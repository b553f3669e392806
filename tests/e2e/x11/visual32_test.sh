#!/usr/bin/env bash
# plx as a hack in a window of a 32-bit (alpha) TrueColor visual, as a compositing desktop may
# give it: every pixel it draws is opaque (the alpha bits all set), in the field's colours.
#   visual32_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24

plx_x11_host "$HOSTPROG" 400 300 32
# The pixel value at X Y of the hack's window, as its visual holds it.
pixel_answers() { grep -c '^pixel: ' "$PLX_SESSION_DIR/host.out" || true; }
more_answers_than() { (($(pixel_answers) > $1)); }
pixel_value() {
  local before
  before=$(pixel_answers)
  echo "pixel $1 $2" >&7
  # Counted afresh at each poll: the host answers when it gets to it.
  plx_poll 5 more_answers_than "$before" || return 1
  sed -n 's/^pixel: //p' "$PLX_SESSION_DIR/host.out" | tail -n 1
}
value_is() { [[ $(pixel_value "$1" "$2") == "$3" ]]; }

plx_x11_bg "$PLX_SESSION_DIR/hack" "$PLX" --window-id "$HACK" --count 1 --speed 0 --size 1200 \
  --no-random-size --background '#00ff80'
check "the field's colour, opaque" plx_poll 10 value_is 5 5 0xff00ff80
check_eq "a second pixel of it" 0xff00ff80 "$(pixel_value 395 295)"
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/hack.err")"
echo quit >&7
finish

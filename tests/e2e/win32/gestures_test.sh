#!/usr/bin/env bash
# The mouse gestures with the real mouse: a left drag shows a red dotted rectangle and removes
# the balls inside it; a right press pulses a red ring, and its release launches a red ball
# that flies away from the release point.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start
W=1024 H=768
# Resting rings of one size: their centres keep 40 pixels from every edge.
reg_set MAX_MAL 6
reg_set SIZE_MAL 600
reg_set SPEED_MAL 0
reg_set SIZE_RANDOM 0
plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
wait_pixel 3 3 0000ff 20
xdotool mousemove 5 5
# The screen after each step: polled until it shows what the step should give (a fault shows
# as the limit running out).
black() { plx_pixels count "$1" 000000; }
red() { plx_pixels count "$1" ff0000 "${@:2}"; }
rings_drawn() { a=$(shot a); rings=$(black "$a"); ((rings > 2000)); }
plx_poll 20 rings_drawn || true
echo "ring pixels: $rings"
check "the rings are there" test "$rings" -gt 2000

# A drag over an empty corner removes nothing.
xdotool mousemove 2 2; sleep 0.1; xdotool mousedown 1; sleep 0.1
xdotool mousemove 15 15; sleep 0.1; xdotool mousemove 30 30; sleep 0.1; xdotool mouseup 1
# The release erases the rectangle and removes nothing.
corner_done() { b=$(shot b); (($(red "$b") == 0 && $(black "$b") == rings)); }
check "a drag over an empty corner removes no ball" plx_poll 10 corner_done

# While the left button is held, the dotted rectangle follows the pointer.
xdotool mousemove 100 100; sleep 0.1; xdotool mousedown 1; sleep 0.1
xdotool mousemove 250 200; sleep 0.1; xdotool mousemove 400 300
# Drawn once the move to (400, 300) is handled: its corner pixel turns red.
rect_drawn() { c=$(shot c); (($(red "$c" 398 298 401 301) > 0)); }
plx_poll 10 rect_drawn || true
top=$(red "$c" 100 98 401 103)
inside=$(red "$c" 110 110 390 290)
echo "red on the top edge: $top; inside: $inside"
check "the rectangle's top edge is red and dotted (half its pixels)" test "$top" -ge 120 -a "$top" -le 180
check "only the outline is drawn" test "$inside" -eq 0
xdotool mousemove 700 600; sleep 0.1; xdotool mouseup 1
# That release removed the balls in (100, 100)-(700, 600) and erased the rectangle.
no_red() { (($(red "$(shot g)") == 0)); }
plx_poll 10 no_red || true
# A drag from corner to corner removes every ball (their centres keep off the edges).
xdotool mousemove 0 0; sleep 0.1; xdotool mousedown 1; sleep 0.1
xdotool mousemove 500 400; sleep 0.1; xdotool mousemove $((W - 1)) $((H - 1)); sleep 0.1; xdotool mouseup 1
all_blue() { (($(plx_pixels count "$(shot d)" 0000ff) == W * H)); }
check "a drag over the whole screen leaves pure background" plx_poll 10 all_blue

# Right press held: a red ring pulses at the press point.
xdotool mousemove 300 400; sleep 0.1; xdotool mousedown 3
# The pulsing ring shows, more than 40 pixels across.
pulse_grown() {
  box=$(plx_pixels bbox "$(shot e)" ff0000 || true)
  read -r x0 y0 x1 y1 <<<"$box"
  [[ -n $box ]] && ((x1 - x0 > 40))
}
plx_poll 10 pulse_grown || true
echo "red ring box while held: $box"
read -r x0 y0 x1 y1 <<<"$box"
check "the pulsing ring is centred on the press point" \
  test $(((x0 + x1) / 2 - 300)) -ge -2 -a $(((x0 + x1) / 2 - 300)) -le 2 -a $(((y0 + y1) / 2 - 400)) -ge -2 -a $(((y0 + y1) / 2 - 400)) -le 2
# Release 40 pixels to the right: the ball flies left at 2 pixels a tick.
xdotool mousemove 340 400; sleep 0.1; xdotool mouseup 3
# The ball has flown 50 pixels to the left of the press point (about 25 ticks).
ball_flown() {
  box=$(plx_pixels bbox "$(shot f)" ff0000 || true)
  read -r x0 y0 x1 y1 <<<"$box"
  [[ -n $box ]] && (((x0 + x1) / 2 < 250))
}
plx_poll 10 ball_flown || true
echo "red ball box after the release: $box"
read -r x0 y0 x1 y1 <<<"${box:-0 0 9999 0}"
check "the launched red ball flies away from the release point" test $(((x0 + x1) / 2)) -lt 250
check "it keeps its height" test $(((y0 + y1) / 2 - 400)) -ge -2 -a $(((y0 + y1) / 2 - 400)) -le 2
check "still running after the gestures" alive "$pid"
finish

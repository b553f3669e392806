#!/usr/bin/env bash
# Two monitors (Xorg's dummy driver, a second 1024x768 monitor left of the primary one, no
# virtual desktop): "/s" covers both with one field, and a ball launched on the left monitor
# flies across the border onto the primary one. In X's root window the left monitor is
# x = 0..1023 and the primary x = 1024..2047.
export PLX_X_SERVER=xorg
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

check "X reports two monitors" grep -q '^Monitors: 2' <<<"$(xrandr --listmonitors)"

plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
check "the primary monitor shows the field" wait_pixel 1027 3 0000ff 20
check "the left monitor shows the field" wait_pixel 3 3 0000ff 5
check "the far corner of the left monitor too" wait_pixel 0 767 0000ff 5
sleep 0.5
a=$(shot a)
for half in "left 0 0 1024 768" "primary 1024 0 2048 768"; do
  read -r name x0 y0 x1 y1 <<<"$half"
  blue=$(plx_pixels count "$a" 0000ff "$x0" "$y0" "$x1" "$y1")
  black=$(plx_pixels count "$a" 000000 "$x0" "$y0" "$x1" "$y1")
  echo "$name monitor: blue=$blue black=$black"
  check "the $name monitor is mostly background" test "$blue" -gt $((1024 * 768 * 8 / 10))
  check "black rings on the $name monitor" test "$black" -gt 100
done
xdotool mousemove 1500 400; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 3

# An empty field and one launched red ball: pressed at x = 700 on the left monitor, released
# 200 pixels further left, it flies right at 10 pixels a tick.
reg_set MAX_MAL 0
plx_wine_bg "$PLX_SESSION_DIR/launch.log" "$SCR" /s
pid=$PLX_PID
check "the empty field is up" wait_pixel 1027 3 0000ff 20
sleep 0.5
xdotool mousemove 700 384; sleep 0.2; xdotool mousedown 3; sleep 0.6
xdotool mousemove 500 384; sleep 0.1; xdotool mouseup 3
# Polled: the release and the first tick of the new ball may still be on their way.
red_left() { b=$(shot b); left=$(plx_pixels count "$b" ff0000 0 0 1024 768); ((left > 20)); }
left=0
plx_poll 10 red_left || true
echo "red after the release: left=$left primary=$(plx_pixels count "$b" ff0000 1024 0 2048 768)"
check "the red ball starts on the left monitor" test "$left" -gt 20
red_primary() { (($(plx_pixels count "$(shot c)" ff0000 1060 0 2048 768) > 20)); }
check "the red ball crosses onto the primary monitor" plx_poll 10 red_primary
finish

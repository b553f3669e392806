#!/usr/bin/env bash
# Monitors of different sizes (Xorg's dummy driver: an 800x600 monitor left of the 1024x768
# primary, tops aligned): the window covers their bounding rectangle, and the strip below the
# small monitor (x 0..799, y 600..767 of X's root window) is shown by no monitor. No ring is
# ever drawn there: not after placement, not during a minute of motion, and a ball launched
# at the strip's edge bounces off it and comes back.
export PLX_X_SERVER=xorg PLX_XORG_LEFT_MODE=800x600
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

check "X reports two monitors" grep -q '^Monitors: 2' <<<"$(xrandr --listmonitors)"
check "the small monitor is 800x600 at the left" grep -q ' 800/[0-9]*x600/[0-9]*+0+0 ' <<<"$(xrandr --listmonitors)"
STRIP="0 600 800 768" SMALL="0 0 800 600" PRIMARY="800 0 1824 768"

# Many balls of random sizes at a good speed, so that they soon meet every edge.
reg_set MAX_MAL 80
reg_set SPEED_MAL 60
reg_set SIZE_RANDOM 1
plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
check "the primary monitor shows the field" wait_pixel 803 3 0000ff 20
check "the small monitor shows the field" wait_pixel 3 3 0000ff 5
# The window is painted over the strip too: a ring there would show in a screenshot.
check "the window covers the strip" wait_pixel 3 767 0000ff 5
a=$(shot a)
# shellcheck disable=SC2086  # the boxes are four numbers each
{
  strip=$(plx_pixels count "$a" 000000 $STRIP)
  small=$(plx_pixels count "$a" 000000 $SMALL)
  primary=$(plx_pixels count "$a" 000000 $PRIMARY)
  blue=$(plx_pixels count "$a" 0000ff $STRIP)
}
echo "after placement: ring pixels strip=$strip small=$small primary=$primary; strip background=$blue"
check_eq "no ring pixel in the strip after placement" 0 "$strip"
check_eq "the strip is all background" $((800 * 168)) "$blue"
check "rings on the small monitor" test "$small" -gt 500
check "rings on the primary monitor" test "$primary" -gt 500

# A minute of motion (PLX_MOTION_SECONDS), looked at again and again.
worst=0 shots=0 end=$((SECONDS + ${PLX_MOTION_SECONDS:-60}))
while ((SECONDS < end)); do
  b=$(shot b)
  # shellcheck disable=SC2086
  n=$(plx_pixels count "$b" 000000 $STRIP)
  ((n > worst)) && worst=$n
  shots=$((shots + 1))
done
# shellcheck disable=SC2086
near=$(plx_pixels count "$b" 000000 0 500 800 600)
echo "a minute of motion: $shots screenshots, at most $worst ring pixels in the strip;" \
  "ring pixels just above it at the end: $near"
check "several looks during the motion" test "$shots" -ge 3
check_eq "no ring pixel in the strip during the motion" 0 "$worst"
check "still running" alive "$pid"
xdotool mousemove 1300 400; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 3

# An empty field and one red ball launched straight down at the strip: pressed 25 pixels above
# its edge on the small monitor and released 4 pixels above the press, it flies down at 0.2
# pixels a tick, slowly enough to be seen on every part of its way.
reg_set MAX_MAL 0
plx_wine_bg "$PLX_SESSION_DIR/launch.log" "$SCR" /s
pid=$PLX_PID
check "the empty field is up" wait_pixel 803 3 0000ff 20
check "the small monitor shows it" wait_pixel 3 3 0000ff 5
xdotool mousemove 400 575; sleep 0.2; xdotool mousedown 3; sleep 0.3
xdotool mousemove 400 571; sleep 0.1; xdotool mouseup 3
# Watch it reach the edge and come back above the press point. It was flung downwards, so once
# it is seen moving up it has turned at a wall below it: on a loaded machine the first look can
# come after it turned (several seconds), and then no red pixel in the strip shows that the
# wall was the strip's edge, not the frame's bottom beyond the strip.
red_in_strip=0 lowest=0 back=0 previous=0
for _ in $(seq 1 100); do
  c=$(shot c)
  # shellcheck disable=SC2086
  n=$(plx_pixels count "$c" ff0000 $STRIP)
  ((n > red_in_strip)) && red_in_strip=$n
  # The ball's own column (it flies straight down from x 400), so that no other red on the
  # screen moves the centre found.
  if box=$(plx_pixels bbox "$c" ff0000 300 0 500 768); then
    read -r _ y0 _ y1 <<<"$box"
    centre=$(((y0 + y1) / 2))
    ((centre > lowest)) && lowest=$centre
    if (((lowest >= 583 || (previous > 0 && centre < previous)) && centre < 575)); then back=1; break; fi
    previous=$centre
  fi
done
echo "launched ball: its centre down to y=$lowest, at most $red_in_strip red pixels in the strip, back: $back"
check "the launched ball reaches the strip's edge and comes back" test "$back" -eq 1
check_eq "no red pixel in the strip" 0 "$red_in_strip"
check "still running after the launch" alive "$pid"
finish

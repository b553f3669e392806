#!/usr/bin/env bash
# plx's own window on monitors of different sizes (Xorg's dummy driver: an 800x600 monitor left
# of the 1024x768 primary, tops aligned): the window covers their bounding rectangle, and no
# ring is ever drawn in the strip below the small monitor (x 0..799, y 600..767), which no
# monitor shows: not after placement, not while the balls move.
#   monitors_test.sh PLX HOST DIST
if [[ $(id -u) -ne 0 ]]; then echo "SKIP: Xorg with the dummy driver needs root"; exit 77; fi
export PLX_X_SERVER=xorg PLX_XORG_LEFT_MODE=800x600
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start
check "X reports two monitors" grep -q '^Monitors: 2' <<<"$(xrandr --listmonitors)"
STRIP="0 600 800 768"

plx_x11_bg "$PLX_SESSION_DIR/plx" "$PLX" --count 80 --speed 60 --random-size
wid=$(plx_wait_window_name '^PLX$' 10)
check_eq "the window covers both monitors" "0 0 1824 768" "$(plx_window_geometry "$wid")"
check "the field is drawn on the primary monitor" plx_poll 10 count_at_least 400 000000 800 0 1824 768
check "and on the small one" plx_poll 5 count_at_least 400 000000 0 0 800 600
# shellcheck disable=SC2086  # four numbers
check "the strip is the background after placement" plx_poll 5 count_at_least $((800 * 168)) 0000ff $STRIP
# Balls at speed 60 cross the small monitor in well under a second: ten seconds of looks.
worst=0 shots=0 end=$((SECONDS + ${PLX_MOTION_SECONDS:-10}))
while ((SECONDS < end)); do
  # shellcheck disable=SC2086
  n=$(plx_x11_count 000000 $STRIP)
  ((n > worst)) && worst=$n
  shots=$((shots + 1))
done
echo "motion: $shots screenshots, at most $worst ring pixels in the strip"
check "several looks during the motion" test "$shots" -ge 3
check_eq "no ring pixel in the strip during the motion" 0 "$worst"
check "still running" alive "$PLX_PID"
finish

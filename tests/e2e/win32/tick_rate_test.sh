#!/usr/bin/env bash
# The frame timer's real rate: a ball launched at exactly 1 pixel per tick is timed across
# the screen. Prints the measured ticks per second; expects about 100 and never more.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start
reg_set MAX_MAL 0
plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
wait_pixel 3 3 0000ff 20
sleep 0.3
# Press at x = 900 and release 20 pixels to its right: (anchor - release) / 20 = -15 twips,
# one pixel to the left per tick.
xdotool mousemove 900 384; sleep 0.1; xdotool mousedown 3; sleep 0.3
xdotool mousemove 920 384; sleep 0.1; xdotool mouseup 3

centre() {  # shot file -> centre x of the red ball, times 2
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 < <(plx_pixels bbox "$1" ff0000)
  echo $((x0 + x1))
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The launched ball is on its way once it has left the press point by a few pixels.
ball_away() {
  local c
  plx_screenshot "$PLX_SESSION_DIR/a.png" && c=$(centre "$PLX_SESSION_DIR/a.png") && ((c > 0 && c < 2 * 895))
}
check "the launched ball flies left" plx_poll 10 ball_away
t0=$(now_ms); plx_screenshot "$PLX_SESSION_DIR/a.png"; t1=$(now_ms)
sleep 4
t2=$(now_ms); plx_screenshot "$PLX_SESSION_DIR/b.png"; t3=$(now_ms)
xa=$(centre "$PLX_SESSION_DIR/a.png")
xb=$(centre "$PLX_SESSION_DIR/b.png")
# Pixels moved over the time between the middles of the two screenshots.
rate=$(awk -v dx=$((xa - xb)) -v dt=$(((t2 + t3) - (t0 + t1))) 'BEGIN { printf "%.1f", dx / dt * 1000 }')
echo "tick rate: $rate ticks/s (moved $(((xa - xb) / 2)) pixels; screenshots took $((t1 - t0)) and $((t3 - t2)) ms)"
check "about 100 ticks a second" awk -v r="$rate" 'BEGIN { exit !(r >= 90) }'
check "never more than 100 (within the timing of the screenshots)" awk -v r="$rate" 'BEGIN { exit !(r <= 104) }'
finish

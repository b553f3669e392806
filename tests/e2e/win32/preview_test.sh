#!/usr/bin/env bash
# "/p HWND": the field becomes a child of the host's preview window, at (0, 0) and at the
# preview area's size of 152 x 112 pixels, and the process ends when the host destroys that
# window. Drawn in-process, the preview shows the field. "/p" without a number still runs
# and ends on a double-click.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

out=$(plx_wine "$HOST" spawn "$(winpath "$SCR")" 60 || true)
echo "$out"
for k in child=1 parent_ok=1 child_x=0 child_y=0 child_w=152 child_h=112 child_style_child=1 \
         child_visible=1 running_before_destroy=1 ended_after_destroy=1; do
  check "preview process: $k" grep -qx "$k" <<<"$out"
done

# In-process: the host window is at (100, 100), its preview area at (20, 20) inside it.
plx_wine_bg "$PLX_SESSION_DIR/inproc.log" "$HOST" inproc 6
check "the preview paints its area blue" wait_pixel 125 125 0000ff 20
# Drawn in full: most of the area shows the field.
area_filled() { a=$(shot a); (($(plx_pixels count "$a" 0000ff 120 120 273 232) > 153 * 112 / 2)); }
plx_poll 20 area_filled || true
blue=$(plx_pixels count "$a" 0000ff 120 120 273 232)
outside=$(plx_pixels count "$a" 0000ff 0 0 1024 110)
echo "blue in the area: $blue; above the host: $outside"
check "the field fills the preview area" test "$blue" -gt $((153 * 112 / 2))
check "nothing is drawn outside the host" test "$outside" -eq 0
check "the preview stays within its area" test "$(plx_pixels count "$a" 0000ff 273 120 280 232)" -eq 0
plx_wait_pid_exit "$PLX_PID" 15 || true

# No number: handle 0, a small top-level field at (0, 0) that a double-click ends.
plx_wine_bg "$PLX_SESSION_DIR/p0.log" "$SCR" /p
pid=$PLX_PID
check "\"/p\" alone runs the field at the top-left corner" wait_pixel 5 5 0000ff 20
sleep 0.5
check "it is still running" alive "$pid"
xdotool mousemove 70 50; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 2
finish

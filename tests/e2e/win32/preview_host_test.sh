#!/usr/bin/env bash
# "/p HWND" fits its host: the field's window takes the preview area's size (152 x 112,
# 200 x 150) at (0, 0), follows a resize of the area, and fills the area with the field when
# drawn in-process. When the host's process is killed without destroying its area, the
# preview ends too.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

val() { sed -n "s/^$1=//p" <<<"$2"; }

out=$(plx_wine "$HOST" spawn "$(winpath "$SCR")" 60 152 112 200 150 || true)
echo "$out"
for k in child=1 parent_ok=1 child_x=0 child_y=0 child_w=152 child_h=112 child_style_child=1 \
         resized_x=0 resized_y=0 resized_w=200 resized_h=150 ended_after_destroy=1; do
  check "152 x 112 area, resized to 200 x 150: $k" grep -qx "$k" <<<"$out"
done
echo "the preview followed the resize after $(val resize_ms "$out") ms"
check "it follows within a second" test "$(val resize_ms "$out")" -lt 1000

out=$(plx_wine "$HOST" spawn "$(winpath "$SCR")" 60 200 150 || true)
echo "$out"
for k in child=1 parent_ok=1 child_x=0 child_y=0 child_w=200 child_h=150 ended_after_destroy=1; do
  check "200 x 150 area: $k" grep -qx "$k" <<<"$out"
done

# In-process the field shows: the host is at (100, 100), its area of 200 x 150 at (20, 20),
# so the area is (120, 120)-(320, 270) on the screen; a field that kept its design size
# would leave the right and bottom strips black.
plx_wine_bg "$PLX_SESSION_DIR/inproc.log" "$HOST" inproc 6 200 150
check "the preview paints its area blue" wait_pixel 125 125 0000ff 20
# Drawn in full once the strip beyond the design width shows the field too.
field_shown() { a=$(shot a); (($(plx_pixels count "$a" 0000ff 273 120 320 270) > 47 * 150 / 2)); }
plx_poll 20 field_shown || true
blue=$(plx_pixels count "$a" 0000ff 120 120 320 270)
echo "blue in the 200 x 150 area: $blue"
check "the field fills the area (rings cover the rest)" test "$blue" -gt $((200 * 150 * 6 / 10))
right=$(plx_pixels count "$a" 0000ff 273 120 320 270)
bottom=$(plx_pixels count "$a" 0000ff 120 232 320 270)
echo "blue beyond a 153 x 112 field: right strip $right, bottom strip $bottom"
check "the right strip beyond the design width shows the field" test "$right" -gt $((47 * 150 / 2))
check "the bottom strip beyond the design height shows the field" test "$bottom" -gt $((200 * 38 / 2))
check "nothing is drawn beyond the area" test "$(plx_pixels count "$a" 0000ff 320 120 360 300)" -eq 0
plx_wait_pid_exit "$PLX_PID" 15 || true

# The host's process dies (SIGKILL: nothing is destroyed by the host itself).
plx_wine_bg "$PLX_SESSION_DIR/area.log" "$HOST" area 152 112
host_pid=$PLX_PID
area_named() { grep -q '^area=' "$PLX_SESSION_DIR/area.log"; }
plx_poll 60 area_named || true
area=$(tr -d '\r' <"$PLX_SESSION_DIR/area.log" | sed -n 's/^area=//p')
check "the host names its area" test -n "$area"
plx_wine_bg "$PLX_SESSION_DIR/p.log" "$SCR" /p "$area"
pid=$PLX_PID
# A generous limit for the preview's window to appear: a loaded machine's Wine may take seconds.
probe=$(plx_wine "$HOST" probe "$area" 60 || true)
echo "$probe"
check "the preview is in the host's area" grep -qx child=1 <<<"$probe"
check "at the area's size" grep -qx child_w=152 <<<"$probe"
sleep 1
check "the preview runs while its host lives" alive "$pid"
t0=$(date +%s%N)
kill -KILL "$host_pid"; wait "$host_pid" 2>/dev/null || true
check "the preview ends when its host's process is killed" plx_wait_pid_exit "$pid" 5
echo "the preview ended $(( ($(date +%s%N) - t0) / 1000000 )) ms after its host was killed"
finish

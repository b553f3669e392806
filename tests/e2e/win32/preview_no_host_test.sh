#!/usr/bin/env bash
# "/p HWND" with a handle that names no window ends at once and shows nothing: the handle of a
# host whose process died, HWND_MESSAGE (-3), HWND_BROADCAST (65535), HWND_TOPMOST (-1) and 4
# (a kernel object's handle value, no window's). "/p 0" keeps the stand-alone field.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

plx_windows() { xdotool search --onlyvisible --name '^PLX$' 2>/dev/null | wc -l; }

# A host that dies before the preview starts.
plx_wine_bg "$PLX_SESSION_DIR/area.log" "$HOST" area 152 112
host_pid=$PLX_PID
area_named() { grep -q '^area=' "$PLX_SESSION_DIR/area.log"; }
check "the host names its area" plx_poll 20 area_named
dead=$(tr -d '\r' <"$PLX_SESSION_DIR/area.log" | sed -n 's/^area=//p')
kill -KILL "$host_pid"; wait "$host_pid" 2>/dev/null || true

for handle in "$dead" -3 65535 -1 4; do
  t0=$(date +%s%N)
  plx_wine_bg "$PLX_SESSION_DIR/p$handle.log" "$SCR" /p "$handle"
  pid=$PLX_PID
  # Starting a Wine process takes about a second here: the limit is for that, not for us.
  if plx_wait_pid_exit "$pid" 15; then
    ok "/p $handle ends by itself"
    echo "/p $handle ended after $((($(date +%s%N) - t0) / 1000000)) ms"
    wait "$pid" 2>/dev/null && rc=0 || rc=$?
    check_eq "/p $handle exits with status 0" 0 "$rc"
  else
    not_ok "/p $handle ends by itself"
  fi
  check_eq "/p $handle shows no window" 0 "$(plx_windows)"
  kill -KILL "$pid" 2>/dev/null || true
done

# The stand-alone field of "/p 0" runs until a double-click.
plx_wine_bg "$PLX_SESSION_DIR/p0.log" "$SCR" /p 0
pid=$PLX_PID
check "\"/p 0\" runs the field at the top-left corner" wait_pixel 5 5 0000ff 20
check "it keeps running" alive "$pid"
xdotool mousemove 70 50 click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 5
finish

#!/usr/bin/env bash
# plx as an xscreensaver hack in a stand-in host whose window takes button presses as the
# daemon's does: it paints the given window (not $XSCREENSAVER_WINDOW's), ignores a double-click,
# follows a resize, writes no file, and ends with status 0 and nothing on stderr when the
# window is destroyed, for an empty field and for one that is drawing 2000 balls.
#   hack_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24

# Starts a fresh host (its windows at (0, 0), 400x300 or W x H, and right of it 300x200); sets
# HACK and OTHER.
start_host() {
  [[ -n ${HOST_PID:-} ]] && { echo quit >&7; plx_x11_wait "$HOST_PID"; exec 7>&-; }
  plx_x11_host "$HOSTPROG" "${1:-400}" "${2:-300}"
}
host_done() { grep -q "^done: $1" "$PLX_SESSION_DIR/host.out"; }
host() { echo "$1" >&7; plx_poll 5 host_done "$1"; }

start_host
XSCREENSAVER_WINDOW=$OTHER plx_x11_bg "$PLX_SESSION_DIR/a" "$PLX" --root --window-id "$HACK" --background '#ff0000'
check "the given window is painted" plx_poll 5 count_at_least 100000 ff0000 0 0 400 300
check_eq "\$XSCREENSAVER_WINDOW's window is not" 60000 "$(plx_x11_count 808080 420 0 720 200)"
xdotool mousemove 200 150 click --repeat 2 --delay 80 1
check "a double-click on the daemon's window does not end it" stays_alive "$PLX_PID" 0.5
host "resize 400 500"
check "it follows a resize" plx_poll 5 count_at_least 70000 ff0000 0 300 400 500
host destroy
plx_x11_wait "$PLX_PID" 5
check_eq "the window destroyed: status 0" 0 "$PLX_STATUS"
check_eq "nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/a.err")"
check "a hack writes no settings file" test ! -e "$HOME/.config"

# --root alone draws into $XSCREENSAVER_WINDOW.
start_host
XSCREENSAVER_WINDOW=$OTHER plx_x11_bg "$PLX_SESSION_DIR/b" "$PLX" --root --background '#00ff00'
check "--root draws into \$XSCREENSAVER_WINDOW" plx_poll 5 count_at_least 50000 00ff00 420 0 720 200
check_eq "and leaves the host's other window alone" 120000 "$(plx_x11_count ffffff 0 0 400 300)"
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"

# Ending on destroy: an empty field (no drawing: the DestroyNotify ends it) and a full one
# (requests in flight: the BadWindow/BadDrawable error ends it).
# The full field covers the screen, so that its ticks take long enough for requests to be in
# flight when the window goes.
for count in 0 2000; do
  start_host 1024 768
  plx_x11_bg "$PLX_SESSION_DIR/c$count" "$PLX" --window-id "$HACK" --count "$count" --no-random-size --background '#0000ff'
  if ((count == 0)); then
    check "an empty field: drawn" plx_poll 10 count_at_least 50000 0000ff 0 0 400 300
  else
    check "$count balls: drawing" plx_poll 10 count_at_least 5000 000000 0 0 400 300
  fi
  host destroy
  plx_x11_wait "$PLX_PID" 5
  check_eq "$count balls, window destroyed: status 0" 0 "$PLX_STATUS"
  check_eq "$count balls: nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/c$count.err")"
done

# No such window, or no display: status 1 with a message.
"$PLX" --window-id 0x7fffff 2>"$PLX_SESSION_DIR/nowin.err" && rc=0 || rc=$?
check_eq "no such window: status 1" 1 "$rc"
check "no such window: a message" grep -q 'no such window' "$PLX_SESSION_DIR/nowin.err"
DISPLAY=:4095 "$PLX" --root 2>"$PLX_SESSION_DIR/nodisp.err" && rc=0 || rc=$?
check_eq "no display: status 1" 1 "$rc"
check "no display: a message" grep -q 'cannot open display' "$PLX_SESSION_DIR/nodisp.err"
"$PLX" --count 2>"$PLX_SESSION_DIR/usage.err" && rc=0 || rc=$?
check_eq "usage error: status 2" 2 "$rc"
check_eq "usage error: one line" 1 "$(wc -l <"$PLX_SESSION_DIR/usage.err")"
echo quit >&7
finish

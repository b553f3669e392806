#!/usr/bin/env bash
# plx's own window at 2000 balls while nothing shows it: minimised by a window manager
# (openbox), and fully covered by another window (no window manager). Meanwhile it uses under
# 5 % of a core, and it goes on ticking once it shows again. The control, in the same run: the
# same window while it shows (about 20-30 % of a core on an idle machine); where it gets less
# than 10 % then, twice the bar, the machine is too busy to tell (skip, 77).
#   hidden_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (scripts/install-deps.sh installs it)"; exit 77; }
plx_x11_session_start 1024x768x24
SECONDS_MEASURED=2
HZ=$(getconf CLK_TCK)

# The CPU time of PID (all its threads) in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Per cent of one core PID used over the next SECONDS_MEASURED seconds (a measurement, not a wait).
cpu_percent() {
  local a b
  a=$(cpu_ticks "$1")
  sleep "$SECONDS_MEASURED"
  b=$(cpu_ticks "$1")
  echo $(((b - a) * 100 / (HZ * SECONDS_MEASURED)))
}
map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ { print $3 }'; }
is_unmapped() { [[ $(map_state "$1") == IsUnMapped ]]; }
is_viewable() { [[ $(map_state "$1") == IsViewable ]]; }
shot_now() { import -silent -window root -depth 8 "$1" </dev/null; }
# The balls move: a fresh screenshot differs from FILE.
moved_since() {
  local f=$PLX_SESSION_DIR/now.ppm
  shot_now "$f"
  plx_pixels diff "$1" "$f" --min 200 >/dev/null
}
wm_ready() {
  local id
  id=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  [[ $(xprop -id "$id" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') == "$id" ]]
}
# Starts plx with 2000 balls, waits for them and measures the control; sets WID and SHOWN.
start_field() {
  plx_x11_bg "$PLX_SESSION_DIR/$1" "$PLX" --count 2000 --size 150 --no-random-size --speed 20
  WID=$(plx_wait_window_name '^PLX$' 10)
  check "$1: 2000 balls drawn" plx_poll 20 count_at_least 20000 000000
  SHOWN=$(cpu_percent "$PLX_PID")
  echo "$1: $SHOWN % of a core while it shows"
  if ((SHOWN < 10)); then
    echo "SKIP: plx got $SHOWN % of a core while it showed: the machine is too busy to tell"
    exit 77
  fi
}

# Minimised by the window manager.
plx_x11_bg "$PLX_SESSION_DIR/wm" openbox --config-file /dev/null
wm_pid=$PLX_PID
plx_poll 20 wm_ready
start_field minimised
xdotool windowminimize "$WID"
check "minimised: the window is unmapped" plx_poll 5 is_unmapped "$WID"
hidden=$(cpu_percent "$PLX_PID")
echo "minimised: $hidden % of a core"
check "minimised: under 5 % of a core (it used $hidden %, $SHOWN % while it showed)" test "$hidden" -lt 5
check "minimised: still running" alive "$PLX_PID"
xdotool windowactivate "$WID" 2>/dev/null || xdotool windowmap "$WID"
check "restored: the window shows again" plx_poll 5 is_viewable "$WID"
check "restored: the field shows" plx_poll 5 count_at_least 20000 000000
shot_now "$PLX_SESSION_DIR/before.ppm"
check "restored: the balls move again" plx_poll 5 moved_since "$PLX_SESSION_DIR/before.ppm"
xdotool key Escape
plx_x11_wait "$PLX_PID" 10
check_eq "minimised: Escape ends it afterwards" 0 "$PLX_STATUS"

# Fully covered by another window (no window manager: the last window mapped is on top).
kill -TERM "$wm_pid"
plx_x11_wait "$wm_pid" 10
start_field covered
rm -f "$PLX_SESSION_DIR/host.in"
mkfifo "$PLX_SESSION_DIR/host.in"
exec 7<>"$PLX_SESSION_DIR/host.in"
"$HOSTPROG" 1024 768 <&7 >"$PLX_SESSION_DIR/host.out" 2>&1 &
host_pid=$!
plx_x11_own "$host_pid"
check "covered: the other window covers it" plx_poll 10 count_at_least 780000 ffffff
hidden=$(cpu_percent "$PLX_PID")
echo "covered: $hidden % of a core"
check "covered: under 5 % of a core (it used $hidden %, $SHOWN % while it showed)" test "$hidden" -lt 5
echo quit >&7
plx_x11_wait "$host_pid" 5
check "uncovered: the field shows" plx_poll 5 count_at_least 20000 000000
shot_now "$PLX_SESSION_DIR/before.ppm"
check "uncovered: the balls move again" plx_poll 5 moved_since "$PLX_SESSION_DIR/before.ppm"
xdotool key q
plx_x11_wait "$PLX_PID" 10
check_eq "covered: q ends it afterwards" 0 "$PLX_STATUS"
finish

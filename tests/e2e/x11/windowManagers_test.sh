#!/usr/bin/env bash
# plx's own window on two monitors (Xorg's dummy driver) under no window manager, openbox (no
# _NET_WM_FULLSCREEN_MONITORS), icewm (grows the window after mapping it) and xfwm4, with the
# monitors side by side at equal sizes and at unequal ones (800x600 left of 1024x768): each run
# the window covers both monitors, the background and the balls show on both, and Escape, q or
# a double-click ends it with status 0 and nothing on stderr. Several runs of each, since a window
# manager's late resize is a race: a field laid at once after the map missed the right monitor
# in about half the runs under xfwm4 on equal monitors.
#   windowManagers_test.sh PLX HOST DIST   (PLX_WM_RUNS runs per window manager, default 5;
#                                           PLX_WMS the window managers, default "none openbox icewm xfwm4")
if [[ $(id -u) -ne 0 ]]; then echo "SKIP: Xorg with the dummy driver needs root"; exit 77; fi
export PLX_X_SERVER=xorg
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
RUNS=${PLX_WM_RUNS:-5}
read -r -a WMS <<<"${PLX_WMS:-none openbox icewm xfwm4}"
for wm in "${WMS[@]}"; do
  [[ $wm == none ]] || command -v "$wm" >/dev/null ||
    { echo "SKIP: $wm is not installed (scripts/install-deps.sh installs it)"; exit 77; }
done

# The window manager's check window names itself: it has taken the screen.
wm_ready() {
  local id
  id=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  [[ $(xprop -id "$id" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') == "$id" ]] &&
    xprop -root -notype _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN
}
WM_PID=
start_wm() {
  case $1 in
  none) return 0 ;;
  openbox) plx_x11_bg "$PLX_SESSION_DIR/wm" openbox --config-file /dev/null ;;
  icewm) plx_x11_bg "$PLX_SESSION_DIR/wm" icewm ;;
  # xfwm4 keeps its settings in xfconf, over a session bus of its own here.
  xfwm4) NO_AT_BRIDGE=1 plx_x11_bg "$PLX_SESSION_DIR/wm" dbus-run-session -- xfwm4 --compositor=off ;;
  esac
  WM_PID=$PLX_PID
  plx_poll 20 wm_ready || { echo "  $1 did not take the screen: $(tail -n 3 "$PLX_SESSION_DIR/wm.err" | tr '\n' ' ')"; return 1; }
}
stop_wm() {
  [[ -n $WM_PID ]] || return 0
  # Under dbus-run-session: the window manager is its child, and the bus ends with it.
  local child
  for child in $(pgrep -P "$WM_PID" || true); do kill -TERM "$child" 2>/dev/null || true; done
  kill -TERM "$WM_PID" 2>/dev/null || true
  plx_x11_wait "$WM_PID" 10
  WM_PID=
}

# Balls on a monitor: ring pixels (black), and the background (green) over most of it.
shows_field() {  # X0 Y0 X1 Y1
  local area=$((($3 - $1) * ($4 - $2)))
  count_at_least 800 000000 "$@" && count_at_least $((area * 7 / 10)) 00ff00 "$@"
}

has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

layout() {  # LEFT_MODE: a session with that monitor left of the 1024x768 primary
  local left=$1 lw=${1%x*} lh=${1#*x} wm run key wid status
  PLX_XORG_LEFT_MODE=$left plx_x11_session_start
  check "$left + 1024x768: X reports two monitors" grep -q '^Monitors: 2' <<<"$(xrandr --listmonitors)"
  local union="0 0 $((lw + 1024)) $((lh > 768 ? lh : 768))"
  for wm in "${WMS[@]}"; do
    if ! start_wm "$wm"; then
      not_ok "$left, $wm: the window manager runs"
      continue
    fi
    for ((run = 1; run <= RUNS; run++)); do
      # The runs end in turn by Escape, by q and by a double-click on the left monitor.
      key=Escape
      ((run % 3 == 2)) && key=q
      ((run % 3 == 0)) && key=double-click
      plx_x11_bg "$PLX_SESSION_DIR/plx" "$PLX" --count 120 --size 300 --no-random-size --speed 5 --background '#00ff00'
      wid=$(plx_wait_window_name '^PLX$' 10) || wid=
      check_eq "$left, $wm, run $run: the window covers both monitors" "$union" "$(plx_window_geometry "${wid:-0}" || true)"
      check "$left, $wm, run $run: the field on the left monitor" plx_poll 10 shows_field 0 0 "$lw" "$lh"
      check "$left, $wm, run $run: the field on the right (primary) one" plx_poll 5 shows_field "$lw" 0 $((lw + 1024)) 768
      if [[ $key == double-click ]]; then
        xdotool mousemove 200 200 click --repeat 2 --delay 80 1
      else
        # A window manager that manages the window gives it the keyboard focus in its own time
        # (xfwm4 now and then after the field shows): the key goes once it has it.
        [[ $wm == xfwm4 || $wm == icewm ]] && { plx_poll 5 has_focus "${wid:-0}" || true; }
        xdotool key "$key"
      fi
      plx_x11_wait "$PLX_PID" 5
      status=$PLX_STATUS
      [[ $status == timeout ]] && kill -KILL "$PLX_PID" 2>/dev/null && plx_x11_wait "$PLX_PID"
      check_eq "$left, $wm, run $run: $key ends it with status 0" 0 "$status"
      check_eq "$left, $wm, run $run: nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/plx.err")"
    done
    stop_wm
  done
  plx_x11_session_stop
}

layout 1024x768
layout 800x600
finish

# shellcheck shell=bash
# A session for the tests of the Linux program plx: its own Xvfb (no Wine), its own HOME.
#   source tests/support/x11-session.sh
#   plx_x11_session_start [WxHxDEPTH]   exports DISPLAY, HOME, PLX_SESSION_DIR; EXIT trap stops it
#                                       (PLX_X_SERVER=xorg: Xorg's dummy driver with two monitors,
#                                       the left one PLX_XORG_LEFT_MODE, as wine-env.sh lays them)
#   plx_x11_bg LOG ARGS...              runs plx in the background; PLX_PID, stderr to LOG.err
#   plx_x11_wait PID [TIMEOUT]          waits for PID to end; its exit status in PLX_STATUS
# With the harness's plx_poll, plx_screenshot, plx_pixel, plx_pixels, check and finish.
set -euo pipefail
_X11_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$_X11_LIB/wine-env.sh"
source "$_X11_LIB/check.sh"
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND (status $?)"' ERR

plx_x11_session_stop() {
  [[ -n ${PLX_SESSION_DIR:-} ]] || return 0
  local pid
  for pid in ${_PLX_X11_PIDS:-}; do kill -KILL "$pid" 2>/dev/null || true; done
  _plx_xvfb_kill "${PLX_XVFB_PID:-}"
  rm -rf "$PLX_SESSION_DIR"
  unset PLX_SESSION_DIR
}

plx_x11_session_start() {
  _PLX_SCREEN=${1:-1024x768x24}
  PLX_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/plx-x11.XXXXXX")
  chmod 755 "$PLX_SESSION_DIR"
  _PLX_X11_PIDS=
  trap plx_x11_session_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [[ ${PLX_X_SERVER:-xvfb} == xorg ]]; then
    _plx_xorg_spawn "$PLX_SESSION_DIR"
    PLX_XVFB_PID=$_PLX_XVFB_PID
    _plx_xvfb_ready "$PLX_SESSION_DIR"
    _plx_xorg_two_monitors
  else
    _plx_xvfb_spawn "$PLX_SESSION_DIR"
    PLX_XVFB_PID=$_PLX_XVFB_PID
    _plx_xvfb_ready "$PLX_SESSION_DIR"
  fi
  mkdir -p "$PLX_SESSION_DIR/home"
  export DISPLAY=$_PLX_XVFB_DISPLAY HOME=$PLX_SESSION_DIR/home PLX_SESSION_DIR PLX_XVFB_PID
  unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
}

# Remembers a pid for the session's end.
plx_x11_own() { _PLX_X11_PIDS+=" $1"; }

# Starts the stand-in host (the program HOST with ARGS: width, height, depth), its commands
# on fd 7, and waits for its first line, HACK=... (the hack's window) and the rest, which it
# evals. HOST_PID is the host's.
# shellcheck disable=SC2034
plx_x11_host() {
  local host=$1
  shift
  rm -f "$PLX_SESSION_DIR/host.in" "$PLX_SESSION_DIR/host.out"
  mkfifo "$PLX_SESSION_DIR/host.in"
  exec 7<>"$PLX_SESSION_DIR/host.in"
  "$host" "$@" <&7 >"$PLX_SESSION_DIR/host.out" 2>&1 &
  HOST_PID=$!
  plx_x11_own "$HOST_PID"
  plx_poll 10 grep -q '^HACK=' "$PLX_SESSION_DIR/host.out"
  eval "$(head -n 1 "$PLX_SESSION_DIR/host.out")"
}

plx_x11_bg() {
  local log=$1
  shift
  "$@" </dev/null >"$log" 2>"$log.err" 9>&- &
  PLX_PID=$!
  plx_x11_own "$PLX_PID"
}

# Waits for PID (a child of this shell) to end and sets PLX_STATUS to its exit status
# ("timeout" when it is still running after TIMEOUT seconds, default 10). Call it in this
# shell, not in $(...): only the parent can collect the status.
# PLX_STATUS is for the tests that source this file.
# shellcheck disable=SC2034
plx_x11_wait() {
  PLX_STATUS=0
  if ! plx_wait_pid_exit "$1" "${2:-10}"; then PLX_STATUS=timeout; return 0; fi
  wait "$1" || PLX_STATUS=$?
}

# Counts pixels of colour RRGGBB in the box X0 Y0 X1 Y1 of a fresh screenshot.
plx_x11_count() {
  local f=$PLX_SESSION_DIR/count.$BASHPID.ppm n
  import -silent -window root -depth 8 "$f" </dev/null
  n=$(plx_pixels count "$f" "$@")
  rm -f "$f"
  echo "$n"
}
count_at_least() { local min=$1; shift; (($(plx_x11_count "$@") >= min)); }
count_at_most() { local max=$1; shift; (($(plx_x11_count "$@") <= max)); }
alive() { ! plx_wait_pid_exit "$1" 0; }
# True when PID is still running after SECONDS (what must not happen is the process ending).
stays_alive() { ! plx_wait_pid_exit "$1" "$2"; }

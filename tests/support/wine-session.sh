#!/usr/bin/env bash
# One Wine session (wine-env.sh) that outlives the command that starts it, for ctest: the
# Windows test binary's tests share it as a fixture, and each of them runs through "run".
#   wine-session.sh start FILE [DPI]  starts the session, writes its settings to FILE, returns
#                                     once it is ready; with DPI, its programs run at that many
#                                     dots per inch (LogPixels) instead of 96
#   wine-session.sh stop FILE         ends the session of FILE
#   wine-session.sh run FILE EXE ARGS...
#                                     runs EXE under Wine: in the session of the caller's
#                                     environment if there is one, else in the session of FILE
#                                     if it runs, else in a session of its own for this run
# FILE names the session of one ctest run: the calling process's id (ctest's, which starts the
# fixture and every test) is added to it, so that two runs in one build folder keep apart;
# PLX_WINE_SESSION_KEY replaces that id.
# PLX_WINE_TEMPLATE defaults to build/wine-template of this source tree, as scripts/test.sh.
set -uo pipefail
lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${PLX_WINE_TEMPLATE:=$(cd "$lib/../.." && pwd)/build/wine-template}"
export PLX_WINE_TEMPLATE
cmd=${1:?usage: wine-session.sh start|stop|run FILE ...}
base=${2:?usage: wine-session.sh start|stop|run FILE ...}
file=$base.${PLX_WINE_SESSION_KEY:-$PPID}
shift 2
source "$lib/wine-env.sh"

# The session of FILE runs: its keeper and its X server are alive.
session_alive() {
  [[ -f $file ]] || return 1
  local keeper xvfb
  keeper=$(sed -n 's/^keeper=//p' "$file")
  xvfb=$(sed -n 's/^export PLX_XVFB_PID=//p' "$file")
  [[ -n $keeper && -n $xvfb ]] && kill -0 "$keeper" 2>/dev/null && kill -0 "$xvfb" 2>/dev/null
}

stop_session() {
  [[ -f $file ]] || return 0
  local keeper
  keeper=$(sed -n 's/^keeper=//p' "$file")
  if [[ -n $keeper ]] && kill -0 "$keeper" 2>/dev/null; then
    kill -TERM "$keeper" 2>/dev/null || true
    plx_poll 60 _plx_pid_gone "$keeper" || { _plx_log "session keeper $keeper did not end"; return 1; }
  fi
  rm -f "$file" "$file.log"
}

case $cmd in
  start)
    stop_session || exit 1
    # Files of runs that were killed before their fixture's end.
    for f in "$base".*; do
      [[ ${f#"$base".} =~ ^[0-9A-Za-z_-]+$ && -f $f ]] || continue
      keeper=$(sed -n 's/^keeper=//p' "$f")
      if [[ -z $keeper ]] || ! kill -0 "$keeper" 2>/dev/null; then rm -f "$f" "$f.log"; fi
    done
    mkdir -p "$(dirname "$file")"
    rm -f "$file.ready" "$file.failed"
    # The keeper: starts the session, says so, and holds it until it is told to end (its EXIT
    # trap ends the session). setsid: ctest's process group may end, the keeper stays.
    setsid bash -c '
      source "$1/wine-env.sh"
      file=$2
      if ! plx_session_start; then : >"$file.failed"; exit 1; fi
      # Read by every Wine process when it starts.
      if [[ -n $3 ]] && ! plx_reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$3" /f >/dev/null; then
        : >"$file.failed"; exit 1
      fi
      { echo "keeper=$BASHPID"
        for v in DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES PLX_SESSION_DIR PLX_WINEPREFIX PLX_DISPLAY PLX_XVFB_PID; do
          printf "export %s=%q\n" "$v" "${!v}"
        done; } >"$file.tmp"
      mv "$file.tmp" "$file"
      : >"$file.ready"
      while :; do sleep 1; done
    ' keeper "$lib" "$file" "${1:-}" </dev/null >"$file.log" 2>&1 &
    if ! plx_poll 300 test -e "$file.ready" -o -e "$file.failed" || [[ -e $file.failed ]]; then
      echo "the Wine session did not start: $(tail -n 5 "$file.log" | tr '\n' ' ')"
      exit 1
    fi
    rm -f "$file.ready"
    echo "Wine session ready ($(sed -n 's/^export PLX_SESSION_DIR=//p' "$file"))"
    ;;
  stop)
    stop_session
    ;;
  run)
    if [[ -n ${PLX_SESSION_DIR:-} && -d ${PLX_SESSION_DIR:-} && -n ${WINEPREFIX:-} ]]; then
      exec "$PLX_WINE" "$@"
    fi
    if session_alive; then
      # shellcheck disable=SC1090
      source <(grep '^export ' "$file")
      exec "$PLX_WINE" "$@"
    fi
    # No session around (the test list being read, or a test run without its fixture).
    plx_session_start >&2 || exit 1
    "$PLX_WINE" "$@" 9>&-
    rc=$?
    plx_session_stop
    exit "$rc"
    ;;
  *)
    echo "usage: wine-session.sh start|stop|run FILE ..." >&2
    exit 2
    ;;
esac

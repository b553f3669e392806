# shellcheck shell=bash disable=SC2030,SC2031
# Wine + Xvfb helpers for PLX's end-to-end tests. Source this file from bash:
#
#   source tests/support/wine-env.sh
#   plx_session_start                 # own Xvfb, own WINEPREFIX, EXIT trap
#   plx_wine_bg "$PLX_SESSION_DIR/app.log" plx.scr /s
#   plx_wait_window_name '^PLX$' 10
#   plx_screenshot "$PLX_SESSION_DIR/shot.png"
#   plx_pixels count "$PLX_SESSION_DIR/shot.png" 0000ff
#
# Functions (details above each):
#   plx_wine_template DIR            build (once) a ready prefix at DIR
#   plx_session_start / plx_session_stop
#   plx_wine ARGS... / plx_wine_bg LOG ARGS...
#   plx_screenshot FILE / plx_pixel X Y / plx_pixels SUBCOMMAND...
#   plx_poll TIMEOUT COMMAND...       the one wait: until COMMAND succeeds
#   plx_wait_window_name [--all] NAME TIMEOUT / plx_wait_window_gone NAME TIMEOUT
#   plx_window_geometry WID / plx_wait_pid_exit PID TIMEOUT / plx_session_pids
#   plx_reg ARGS...                   wine reg ARGS, retried when reg.exe fails saying nothing
#
# A running session exports DISPLAY, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and
# PLX_SESSION_DIR (scratch space, removed at the end), PLX_WINEPREFIX,
# PLX_DISPLAY, PLX_XVFB_PID; PLX_SESSION_START_MS says how long the start took.
#
# Every function is safe under `set -euo pipefail` in the caller. Background
# processes never keep the caller's stdout/stderr open (ctest waits for EOF on
# them), so a test may pipe its output. A test that wants its own EXIT trap sets
# it before plx_session_start (which keeps it) or calls plx_session_stop in it.
#
# Settings (environment, all optional):
#   PLX_WINE_TEMPLATE  template prefix cache (default ~/.cache/plx/wine-template)
#   PLX_WINE           wine loader (default /usr/lib/wine/wine64, else wine)
#   PLX_WINESERVER     wineserver binary (default /usr/lib/wine/wineserver64)
#   PLX_PYTHON         python3 for plx_pixels (default /usr/bin/python3)
#   PLX_DESKTOP_KEEPALIVE=0  do not keep the virtual desktop alive (see
#                      plx_session_start)
#   PLX_PREFIX_SHARE   how a session gets its prefix from the template: overlay (an
#                      overlay mount over the read-only template; needs root), links (hard
#                      links, the registry files copied), copy (cp -a); default: the first
#                      of these that works
#   PLX_X_SERVER=xorg  two monitors: the session runs Xorg with the dummy video
#                      driver (PLX_XORG_CONFIG, default xorg-two-monitors.conf beside this file;
#                      needs root) instead of Xvfb, lays a second 1024x768 monitor
#                      left of the primary one, and turns Wine's virtual desktop off
#                      (with it Wine shows one desktop window, not two monitors).
#                      Wine then sees the virtual screen at x = -1024, 2048x768;
#                      screenshots are of X's root window, the primary at x = 1024.
#   PLX_XORG_LEFT_MODE the left monitor's mode with PLX_X_SERVER=xorg (default 1024x768;
#                      800x600 gives monitors of different sizes, the primary at x = 800).

PLX_ENV_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Matches the virtual desktop size set in the template.
_PLX_SCREEN=1024x768x24

# Debian's /usr/bin/wine prints a "wine32 is missing" hint and /usr/bin/wineserver
# adds -p0 to every call; the binaries behind them do neither.
if [[ -z ${PLX_WINE:-} ]]; then
  if [[ -x /usr/lib/wine/wine64 ]]; then PLX_WINE=/usr/lib/wine/wine64
  else PLX_WINE=$(command -v wine64 || command -v wine || echo wine); fi
fi
if [[ -z ${PLX_WINESERVER:-} ]]; then
  if [[ -x /usr/lib/wine/wineserver64 ]]; then PLX_WINESERVER=/usr/lib/wine/wineserver64
  else PLX_WINESERVER=$(command -v wineserver || echo wineserver); fi
fi
if [[ -z ${PLX_PYTHON:-} ]]; then
  if [[ -x /usr/bin/python3 ]]; then PLX_PYTHON=/usr/bin/python3
  else PLX_PYTHON=python3; fi
fi

# Bump when the way the template is made changes, so old caches are rebuilt.
_PLX_TEMPLATE_FORMAT=1

_plx_log() { echo "plx: $*" >&2; }

# Current time in microseconds.
_plx_now_us() {
  local t=${EPOCHREALTIME//[!0-9]/}
  echo "$((10#$t))"
}

# Seconds ("3", "0.5", "2.25") to microseconds.
_plx_secs_to_us() {
  local s=$1 int frac
  if [[ ! $s =~ ^[0-9]*(\.[0-9]*)?$ || $s == . || -z $s ]]; then
    _plx_log "bad timeout: '$s'"
    return 1
  fi
  int=${s%%.*}
  frac=
  [[ $s == *.* ]] && frac=${s#*.}
  frac=${frac:0:6}
  while ((${#frac} < 6)); do frac+=0; done
  echo "$((10#${int:-0} * 1000000 + 10#$frac))"
}

# The time TIMEOUT seconds from now, in microseconds.
_plx_deadline() {
  local us
  us=$(_plx_secs_to_us "$1") || return 1
  echo "$(($(_plx_now_us) + us))"
}

# plx_poll TIMEOUT COMMAND...
# Runs COMMAND every 50 ms until it succeeds and returns 0 then; returns 1 once TIMEOUT
# seconds (fractions allowed) have passed without. COMMAND runs at least once, and in this
# shell, so it may set variables for the caller.
plx_poll() {
  local deadline
  deadline=$(_plx_deadline "${1:?usage: plx_poll TIMEOUT COMMAND...}") || return 2
  shift
  while :; do
    "$@" && return 0
    (($(_plx_now_us) < deadline)) || return 1
    sleep 0.05
  done
}

# True while PID names a process that has not exited (a zombie has exited).
_plx_pid_alive() {
  local pid=$1 state
  kill -0 "$pid" 2>/dev/null || return 1
  state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null) || return 1
  [[ -n $state && $state != Z && $state != X ]]
}
_plx_pid_gone() { ! _plx_pid_alive "$1"; }

# The wine version string the template was made with, plus the format number.
_plx_template_stamp() {
  local v
  v=$("$PLX_WINE" --version 2>/dev/null | tr -d '\r') || v=unknown
  echo "format=$_PLX_TEMPLATE_FORMAT wine=$v"
}

# Starts an Xvfb on a free display; its files go into DIR.
# Sets _PLX_XVFB_PID and _PLX_XVFB_DISPLAY (":N"). Does not wait for it:
# call _plx_xvfb_ready afterwards.
_plx_xvfb_spawn() {
  local dir=$1
  : >"$dir/xvfb.display"
  # -displayfd: Xvfb takes the first free display number itself (atomically,
  # through its socket and lock file) and writes it to fd 3 once it accepts
  # connections. -noreset: no server reset when the last client leaves.
  Xvfb -displayfd 3 -screen 0 "$_PLX_SCREEN" -nolisten tcp -noreset \
    3>"$dir/xvfb.display" </dev/null >"$dir/xvfb.log" 2>&1 9>&- &
  _PLX_XVFB_PID=$!
  _PLX_XVFB_DISPLAY=
}

# True once the Xvfb of DIR has written its display number, or has exited.
_plx_xvfb_settled() {
  [[ $(<"$1/xvfb.display") =~ ^[0-9]+$ ]] || ! _plx_pid_alive "$_PLX_XVFB_PID"
}

# Waits up to 10 s for the Xvfb started by _plx_xvfb_spawn to accept clients.
_plx_xvfb_ready() {
  local dir=$1 n
  if ! plx_poll 10 _plx_xvfb_settled "$dir"; then
    _plx_log "Xvfb did not become ready within 10 s"
    return 1
  fi
  n=$(<"$dir/xvfb.display")
  if [[ ! $n =~ ^[0-9]+$ ]]; then
    _plx_log "Xvfb exited at start: $(tail -n 3 "$dir/xvfb.log" 2>/dev/null | tr '\n' ' ')"
    return 1
  fi
  _PLX_XVFB_DISPLAY=:$n
}

# Starts Xorg with the dummy driver's two heads on a free display, like
# _plx_xvfb_spawn (the same variables; wait with _plx_xvfb_ready).
_plx_xorg_spawn() {
  local dir=$1 conf=${PLX_XORG_CONFIG:-$PLX_ENV_DIR/xorg-two-monitors.conf}
  : >"$dir/xvfb.display"
  Xorg -displayfd 3 -config "$conf" -logfile "$dir/xorg.log" -nolisten tcp -noreset \
    3>"$dir/xvfb.display" </dev/null >"$dir/xvfb.log" 2>&1 9>&- &
  _PLX_XVFB_PID=$!
  _PLX_XVFB_DISPLAY=
}

# Lays the second head left of the primary one and waits until X reports two
# monitors; Wine reads the layout when its first process starts.
_plx_xorg_two_monitors() {
  local i
  local mode=${PLX_XORG_LEFT_MODE:-1024x768}
  DISPLAY=$_PLX_XVFB_DISPLAY xrandr --addmode DUMMY1 "$mode" >/dev/null 2>&1 || true
  DISPLAY=$_PLX_XVFB_DISPLAY xrandr --output DUMMY1 --mode "$mode" --left-of DUMMY0 >/dev/null 2>&1 || true
  for ((i = 0; i < 50; i++)); do
    if DISPLAY=$_PLX_XVFB_DISPLAY xrandr --listmonitors 2>/dev/null | grep -q '^Monitors: 2'; then
      sleep 1  # the layout settles before a client reads it
      return 0
    fi
    sleep 0.1
  done
  _plx_log "Xorg did not report two monitors"
  return 1
}

# Stops the session's X server by pid (only if that pid still is an Xvfb or Xorg).
_plx_xvfb_kill() {
  local pid=$1
  [[ -n $pid ]] || return 0
  if _plx_pid_alive "$pid" && grep -qaE 'Xvfb|Xorg' "/proc/$pid/cmdline" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    plx_poll 2 _plx_pid_gone "$pid" || kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
}

# Shuts down the wineserver of PREFIX (and with it every Wine process of that
# prefix) and removes the server's socket directory. Other prefixes are untouched.
_plx_wineserver_stop() {
  local prefix=$1 base dev ino
  [[ -d $prefix ]] || return 0
  WINEPREFIX=$prefix timeout 15 "$PLX_WINESERVER" -k >/dev/null 2>&1 </dev/null 9>&- || true
  WINEPREFIX=$prefix timeout 15 "$PLX_WINESERVER" -w >/dev/null 2>&1 </dev/null 9>&- || true
  # Wine keeps its socket in <tmp>/<base>/server-<dev>-<inode of prefix>, where
  # Debian's build records <base> in $prefix/wineserver. Drop the stale one.
  if [[ -r $prefix/wineserver ]]; then
    base=$(<"$prefix/wineserver")
    read -r dev ino < <(stat -c '%D %i' "$prefix")
    ino=$(printf '%x' "$ino")
    [[ $base =~ ^[A-Za-z0-9._-]+$ ]] && rm -rf "/tmp/$base/server-$dev-$ino"
  fi
  return 0
}

# _plx_prefix_pids PREFIX
# Prints the pids of live processes that run in PREFIX.
_plx_prefix_pids() {
  local prefix=$1 files f pid
  # grep matches its own environ too, but it has exited by the time the
  # liveness check below runs.
  files=$(grep -lzxF -- "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null) || true
  for f in $files; do
    pid=${f#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$BASHPID" || $pid == "$$" ]] && continue
    if _plx_pid_alive "$pid"; then echo "$pid"; fi
  done
  return 0
}

# Kills whatever still runs in PREFIX; true when nothing did.
_plx_prefix_kill() {
  local live
  mapfile -t live < <(_plx_prefix_pids "$1")
  ((${#live[@]} == 0)) && return 0
  kill -KILL "${live[@]}" 2>/dev/null || true
  return 1
}

# _plx_prefix_reap PREFIX
# wineserver -k signals its clients, but a busy machine may still be tearing one
# down when the server has gone, and a process that had not yet connected is
# not signalled at all: kill whatever still runs in PREFIX and wait (at most
# 5 s) until it is gone.
_plx_prefix_reap() {
  plx_poll 5 _plx_prefix_kill "$1" ||
    _plx_log "processes of $1 still alive: $(_plx_prefix_pids "$1" | tr '\n' ' ')"
  return 0
}

# plx_wine_template DIR
# Makes a ready WINEPREFIX at DIR unless DIR/.ready says it exists for this
# Wine. Safe to call from parallel tests: one builds, the others wait.
plx_wine_template() {
  local dir=${1:?usage: plx_wine_template DIR} try
  dir=$(realpath -m "$dir")
  # wineboot on a loaded machine can fail once; a second build starts from nothing.
  for try in 1 2; do
    _plx_wine_template_once "$dir" && return 0
    ((try < 2)) && _plx_log "building the Wine template failed; trying again"
  done
  return 1
}

_plx_wine_template_once() {
  local dir=$1 stamp
  stamp=$(_plx_template_stamp)
  if [[ -f $dir/.ready && $(<"$dir/.ready") == "$stamp" ]]; then
    return 0
  fi
  mkdir -p "$(dirname "$dir")" || return 1
  (
    set -euo pipefail
    exec 9>>"$dir.lock"
    flock -x 9
    if [[ -f $dir/.ready && $(<"$dir/.ready") == "$stamp" ]]; then
      exit 0
    fi
    build=$dir.build.$BASHPID
    xdir=$build.x
    rm -rf "$build" "$xdir"
    mkdir -p "$xdir"
    _PLX_XVFB_PID=
    # shellcheck disable=SC2317  # runs from the trap
    cleanup() {
      _plx_wineserver_stop "$build"
      _plx_xvfb_kill "$_PLX_XVFB_PID"
      rm -rf "$build" "$xdir"
    }
    trap cleanup EXIT
    t0=$(_plx_now_us)
    # A wineserver that runs without a display spoils later GUI runs, so the
    # prefix is made with one.
    _plx_xvfb_spawn "$xdir"
    _plx_xvfb_ready "$xdir"
    export DISPLAY=$_PLX_XVFB_DISPLAY WINEPREFIX=$build WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    log=$xdir/wineboot.log
    if ! timeout 180 "$PLX_WINE" wineboot.exe -i </dev/null >"$log" 2>&1 9>&-; then
      _plx_log "wineboot -i failed: $(tr -d '\r' <"$log" | tail -n 5 | tr '\n' ' ')"
      exit 1
    fi
    # Wine's virtual desktop: without a window manager, closing a window
    # otherwise blocks for 2 s and keys do not reach windows.
    timeout 60 "$PLX_WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
      </dev/null >>"$log" 2>&1 9>&-
    timeout 60 "$PLX_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
      </dev/null >>"$log" 2>&1 9>&-
    # The server writes the registry files when it shuts down.
    _plx_wineserver_stop "$build"
    if ! grep -q '^"Default"="1024x768"' "$build/user.reg"; then
      _plx_log "virtual desktop setting did not reach $build/user.reg"
      exit 1
    fi
    _plx_xvfb_kill "$_PLX_XVFB_PID"
    _PLX_XVFB_PID=
    echo "$stamp" >"$build/.ready"
    rm -rf "$dir"
    mv "$build" "$dir"
    rm -rf "$xdir"
    t1=$(_plx_now_us)
    _plx_log "built Wine template $dir in $(((t1 - t0) / 1000)) ms"
  )
}

_plx_default_template() {
  echo "${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/plx/wine-template"
}

# Removes one session's processes and files. Used by plx_session_stop and by the
# watchdog that cleans up when the shell that started the session is killed.
_plx_session_cleanup() {
  local dir=$1 xvfb_pid=$2
  [[ -n $dir && -d $dir ]] || return 0
  _plx_wineserver_stop "$dir/prefix"
  _plx_prefix_reap "$dir/prefix"
  _plx_xvfb_kill "$xvfb_pid"
  _plx_prefix_unmount "$dir"
  rm -rf "$dir"
}

# _plx_prefix_unmount DIR
# Unmounts the overlay of the session in DIR, if it has one; the template is never touched.
_plx_prefix_unmount() {
  local dir=$1
  [[ -e $dir/prefix.overlay ]] || return 0
  if mountpoint -q "$dir/prefix" 2>/dev/null; then
    umount "$dir/prefix" 2>/dev/null || umount -l "$dir/prefix" 2>/dev/null ||
      _plx_log "could not unmount $dir/prefix"
  fi
  mountpoint -q "$dir/prefix" 2>/dev/null && return 1
  rm -f "$dir/prefix.overlay"
}

# True when this process may mount an overlay (root, or the capability in a container).
_plx_overlay_possible() {
  [[ $(id -u) == 0 ]] && command -v mount >/dev/null && command -v mountpoint >/dev/null
}

# _plx_prefix_make TEMPLATE DIR
# Gives the session in DIR its prefix DIR/prefix from TEMPLATE without copying the template's
# 700 MB: an overlay mount (writes go to DIR/overlay/upper; the template stays as it is), else
# hard links for the files and copies of those Wine rewrites (the registry files, the files at
# the top), else a plain copy. PLX_PREFIX_SHARE picks one. Sets _PLX_PREFIX_SHARE to the one used.
_plx_prefix_make() {
  local tpl=$1 dir=$2 want=${PLX_PREFIX_SHARE:-auto} f
  local prefix=$dir/prefix
  if [[ $want == auto || $want == overlay ]] && _plx_overlay_possible; then
    mkdir -p "$dir/overlay/upper" "$dir/overlay/work" "$prefix"
    : >"$dir/prefix.overlay"
    if mount -t overlay overlay -o "lowerdir=$tpl,upperdir=$dir/overlay/upper,workdir=$dir/overlay/work" \
      "$prefix" 2>"$dir/overlay.log"; then
      _PLX_PREFIX_SHARE=overlay
      return 0
    fi
    rm -f "$dir/prefix.overlay"
    rmdir "$prefix" 2>/dev/null || true
    if [[ $want == overlay ]]; then
      _plx_log "overlay mount failed: $(tr '\n' ' ' <"$dir/overlay.log")"
      return 1
    fi
  fi
  if [[ $want == auto || $want == links ]]; then
    if cp -al "$tpl" "$prefix" 2>"$dir/links.log"; then
      # Wine rewrites these (the registry on every shutdown): own copies, so that the
      # template's inodes are never written through a link.
      for f in "$prefix"/*.reg "$prefix"/.[!.]* "$prefix"/drive_c/windows/*.ini; do
        [[ -f $f ]] || continue
        cp --remove-destination -p "$tpl/${f#"$prefix"/}" "$f" || return 1
      done
      _PLX_PREFIX_SHARE=links
      return 0
    fi
    rm -rf "$prefix"
    if [[ $want == links ]]; then
      _plx_log "hard links failed: $(tr '\n' ' ' <"$dir/links.log")"
      return 1
    fi
  fi
  cp -a "$tpl" "$prefix" || return 1
  _PLX_PREFIX_SHARE=copy
}

# plx_session_start
# One isolated Wine session for this test: private temp dir PLX_SESSION_DIR,
# own Xvfb (DISPLAY), own copy of the template (WINEPREFIX), a persistent
# wineserver, and one warm-up run. Installs plx_session_stop as EXIT trap
# (keeping an EXIT trap the caller set before). Call it from the main shell of
# the test, not from a subshell or $(...).
plx_session_start() {
  if [[ -n ${PLX_SESSION_DIR:-} && -d ${PLX_SESSION_DIR:-} ]]; then
    _plx_log "a session is already running in $PLX_SESSION_DIR"
    return 1
  fi
  # On a loaded machine a start can fail on its way (Wine's desktop late, a helper of Wine
  # dying): the second try starts from nothing again.
  local try
  for try in 1 2 3; do
    # shellcheck disable=SC2119  # takes no arguments
    _plx_session_start_once && return 0
    ((try < 3)) && _plx_log "session start failed (try $try of 3); starting again"
  done
  return 1
}

# shellcheck disable=SC2120  # its "$3" is the old EXIT trap's, from set --
_plx_session_start_once() {
  local tpl t0 t1 prev owner
  t0=$(_plx_now_us)
  tpl=$(realpath -m "${PLX_WINE_TEMPLATE:-$(_plx_default_template)}")
  plx_wine_template "$tpl" || return 1

  PLX_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/plx-session.XXXXXX") || return 1
  PLX_WINEPREFIX=$PLX_SESSION_DIR/prefix
  PLX_XVFB_PID=
  PLX_KEEPALIVE_PID=
  _PLX_WATCHDOG_PID=
  _PLX_SAVED_ENV=$(declare -p DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES 2>/dev/null || true)

  prev=$(trap -p EXIT)
  if [[ $prev != *plx_session_stop* ]]; then
    if [[ -n $prev ]]; then
      eval "set -- $prev"   # trap -- 'COMMAND' EXIT
      # shellcheck disable=SC2064  # the old command is meant to be fixed now
      trap "plx_session_stop; $3" EXIT
    else
      trap plx_session_stop EXIT
    fi
  fi
  # Without these, SIGINT/SIGTERM would skip the EXIT trap.
  [[ -n $(trap -p INT) ]] || trap 'exit 130' INT
  [[ -n $(trap -p TERM) ]] || trap 'exit 143' TERM

  # The X server starts while the prefix is copied.
  if [[ ${PLX_X_SERVER:-xvfb} == xorg ]]; then
    _plx_xorg_spawn "$PLX_SESSION_DIR"
  else
    _plx_xvfb_spawn "$PLX_SESSION_DIR"
  fi
  PLX_XVFB_PID=$_PLX_XVFB_PID
  if ! { flock -s 9 && _plx_prefix_make "$tpl" "$PLX_SESSION_DIR"; } 9>>"$tpl.lock"; then
    _plx_log "could not make a prefix from the template $tpl"
    plx_session_stop
    return 1
  fi
  # shellcheck disable=SC2034  # for the caller
  PLX_PREFIX_SHARE_USED=$_PLX_PREFIX_SHARE
  if ! _plx_xvfb_ready "$PLX_SESSION_DIR"; then
    plx_session_stop
    return 1
  fi
  PLX_DISPLAY=$_PLX_XVFB_DISPLAY
  if [[ ${PLX_X_SERVER:-xvfb} == xorg ]]; then
    if ! _plx_xorg_two_monitors; then
      plx_session_stop
      return 1
    fi
    # No virtual desktop: the registry file is plain text while no server runs.
    sed -i '/^"Desktop"="Default"/d' "$PLX_WINEPREFIX/user.reg"
  fi

  export DISPLAY=$PLX_DISPLAY WINEPREFIX=$PLX_WINEPREFIX WINEDEBUG=-all
  # winedbg disabled: a crash exits at once with a non-zero status.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  export PLX_SESSION_DIR PLX_WINEPREFIX PLX_DISPLAY PLX_XVFB_PID

  # If this shell dies without running its EXIT trap (SIGKILL, ctest timeout),
  # the watchdog removes the session.
  owner=$BASHPID
  (
    trap - EXIT INT TERM
    while kill -0 "$owner" 2>/dev/null; do sleep 1; done
    _plx_session_cleanup "$PLX_SESSION_DIR" "$PLX_XVFB_PID"
  ) </dev/null >/dev/null 2>&1 9>&- &
  _PLX_WATCHDOG_PID=$!

  if ! "$PLX_WINESERVER" -p </dev/null >>"$PLX_SESSION_DIR/wineserver.log" 2>&1 9>&-; then
    _plx_log "wineserver -p failed"
    plx_session_stop
    return 1
  fi
  # Wine closes the virtual desktop (explorer.exe exits, the screen goes black)
  # 1 s after its last client process ends, and the next program then starts
  # a new one that inherits that program's stdout/stderr. A client that never
  # exits keeps one desktop for the whole session: cmd waiting on a FIFO that it
  # holds open itself, so no data and no EOF ever arrive.
  if [[ ${PLX_DESKTOP_KEEPALIVE:-1} != 0 ]]; then
    mkfifo "$PLX_SESSION_DIR/keepalive.fifo"
    "$PLX_WINE" cmd.exe /c pause <>"$PLX_SESSION_DIR/keepalive.fifo" \
      >"$PLX_SESSION_DIR/keepalive.log" 2>&1 9>&- &
    PLX_KEEPALIVE_PID=$!
    disown "$PLX_KEEPALIVE_PID" 2>/dev/null || true
  fi
  # Warm-up: services, devices and explorer (the virtual desktop) are running,
  # with their output going to files, once this returns. Started later from a
  # test whose output is a pipe, they would keep that pipe open.
  if ! timeout 120 "$PLX_WINE" cmd.exe /c exit </dev/null >"$PLX_SESSION_DIR/warmup.log" 2>&1 9>&-; then
    _plx_log "warm-up run failed: $(tr -d '\r' <"$PLX_SESSION_DIR/warmup.log" | tail -n 3 | tr '\n' ' ')"
    plx_session_stop
    return 1
  fi
  if [[ ${PLX_X_SERVER:-xvfb} != xorg ]] && ! plx_wait_window_name --all 'Wine desktop$' 60 >/dev/null; then
    _plx_log "Wine's virtual desktop window did not appear within 60 s"
    plx_session_stop
    return 1
  fi
  t1=$(_plx_now_us)
  # shellcheck disable=SC2034  # for the caller
  PLX_SESSION_START_MS=$(((t1 - t0) / 1000))
  return 0
}

# plx_session_stop
# Ends this session's wineserver (and all its Wine processes) and Xvfb, removes
# its temp dir, restores DISPLAY/WINEPREFIX/... Safe to call twice.
plx_session_stop() {
  local dir=${PLX_SESSION_DIR:-}
  [[ -n $dir ]] || return 0
  if [[ -n ${_PLX_WATCHDOG_PID:-} ]]; then
    kill "$_PLX_WATCHDOG_PID" 2>/dev/null || true
    wait "$_PLX_WATCHDOG_PID" 2>/dev/null || true
  fi
  _plx_session_cleanup "$dir" "${PLX_XVFB_PID:-}"
  unset PLX_SESSION_DIR PLX_WINEPREFIX PLX_DISPLAY PLX_XVFB_PID PLX_KEEPALIVE_PID _PLX_WATCHDOG_PID
  unset DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
  if [[ -n ${_PLX_SAVED_ENV:-} ]]; then
    eval "${_PLX_SAVED_ENV//declare -/declare -g}"
  fi
  unset _PLX_SAVED_ENV
  return 0
}

# plx_session_pids
# Prints the pids of live processes that run in this session's WINEPREFIX.
plx_session_pids() {
  [[ -n ${PLX_WINEPREFIX:-} ]] || return 0
  _plx_prefix_pids "$PLX_WINEPREFIX"
}

# plx_wine ARGS...
# Runs wine in the foreground, stdout without CRs; returns wine's status.
plx_wine() {
  local rc
  "$PLX_WINE" "$@" | tr -d '\r'
  rc=${PIPESTATUS[0]}
  return "$rc"
}

# plx_reg ARGS...
# `wine reg ARGS` (stdout without CRs, stderr kept): a call that fails without a word (reg.exe
# or its Wine process dying on a loaded machine) is tried again, up to 5 times; a failure
# that says why (a value that is not there) is returned at once.
plx_reg() {
  local try rc out err
  err=${PLX_SESSION_DIR:-${TMPDIR:-/tmp}}/reg-err.$BASHPID
  for try in 1 2 3 4 5; do
    rc=0
    out=$("$PLX_WINE" reg "$@" </dev/null 2>"$err" 9>&- | tr -d '\r'; exit "${PIPESTATUS[0]}") || rc=$?
    if ((rc == 0)) || [[ -n $out || -s $err ]]; then
      [[ -n $out ]] && printf '%s\n' "$out"
      [[ -s $err ]] && tr -d '\r' <"$err" >&2
      rm -f "$err"
      return "$rc"
    fi
    _plx_log "reg $1 failed without a message (status $rc, try $try of 5)"
    sleep 0.2
  done
  rm -f "$err"
  return "$rc"
}

# plx_wine_bg LOGFILE ARGS...
# Starts wine in the background (stdin /dev/null, stdout+stderr to LOGFILE) and
# sets PLX_PID. Later: plx_wait_pid_exit "$PLX_PID" T, then `wait "$PLX_PID"` for
# its exit status.
plx_wine_bg() {
  local log=${1:?usage: plx_wine_bg LOGFILE ARGS...}
  shift
  "$PLX_WINE" "$@" </dev/null >"$log" 2>&1 9>&- &
  # shellcheck disable=SC2034  # for the caller
  PLX_PID=$!
}

# plx_screenshot FILE
# Saves the whole X root window, pixel-exact (PNG when FILE ends in .png).
plx_screenshot() {
  local file=${1:?usage: plx_screenshot FILE}
  import -silent -window root "$file" </dev/null
}

# plx_pixel X Y
# Prints the colour at root coordinates (X, Y) as lower-case RRGGBB, read from a screenshot.
plx_pixel() {
  local x=${1:-} y=${2:-} shot rc
  if [[ ! $x =~ ^[0-9]+$ || ! $y =~ ^[0-9]+$ ]]; then
    _plx_log "usage: plx_pixel X Y"
    return 2
  fi
  shot=${PLX_SESSION_DIR:-${TMPDIR:-/tmp}}/pixel.$BASHPID.ppm
  import -silent -window root -depth 8 "$shot" </dev/null || return 1
  rc=0
  plx_pixels at "$shot" "$x" "$y" || rc=$?
  rm -f "$shot"
  return "$rc"
}

# plx_pixels SUBCOMMAND ARGS...
# Runs pixels.py (count, colors, at, diff, bbox, size) on screenshots.
plx_pixels() {
  "$PLX_PYTHON" "$PLX_ENV_DIR/pixels.py" "$@"
}

# True when xdotool finds a window (flags in $1: --onlyvisible or nothing) titled like $2;
# its ids go to _PLX_FOUND.
_plx_window_found() {
  # shellcheck disable=SC2086  # $1 is one flag or none
  _PLX_FOUND=$(xdotool search $1 --name "$2" 2>/dev/null) && [[ -n $_PLX_FOUND ]]
}
_plx_window_absent() { ! _plx_window_found --onlyvisible "$1"; }

# plx_wait_window_name [--all] NAME TIMEOUT
# Waits until a window whose title matches NAME is mapped (any window, mapped
# or not, with --all) and prints its X window id (the first one). NAME is
# xdotool's regex, matched case-insensitively: anchor it ('^PLX$').
# Returns 1 after TIMEOUT seconds (fractions allowed) without one.
plx_wait_window_name() {
  local vis=--onlyvisible
  if [[ ${1:-} == --all ]]; then vis=; shift; fi
  local name=${1:?usage: plx_wait_window_name [--all] NAME TIMEOUT} timeout=${2:-10}
  plx_poll "$timeout" _plx_window_found "$vis" "$name" || return $?
  echo "${_PLX_FOUND%%$'\n'*}"
}

# plx_wait_window_gone NAME TIMEOUT
# Waits until no mapped window's title matches the regex NAME.
plx_wait_window_gone() {
  local name=${1:?usage: plx_wait_window_gone NAME TIMEOUT} timeout=${2:-10}
  plx_poll "$timeout" _plx_window_absent "$name"
}

# plx_window_geometry WID
# Prints "X Y WIDTH HEIGHT" of an X window in root coordinates.
plx_window_geometry() {
  local wid=${1:?usage: plx_window_geometry WID} out X='' Y='' WIDTH='' HEIGHT=''
  out=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return 1
  eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$' <<<"$out")"
  [[ -n $X && -n $Y && -n $WIDTH && -n $HEIGHT ]] || return 1
  echo "$X $Y $WIDTH $HEIGHT"
}

# plx_wait_pid_exit PID TIMEOUT
# Returns 0 once PID has ended (exited or zombie) within TIMEOUT seconds, else 1.
plx_wait_pid_exit() {
  local pid=${1:?usage: plx_wait_pid_exit PID TIMEOUT} timeout=${2:-10}
  if [[ ! $pid =~ ^[0-9]+$ ]]; then
    _plx_log "plx_wait_pid_exit: bad pid '$pid'"
    return 2
  fi
  plx_poll "$timeout" _plx_pid_gone "$pid"
}

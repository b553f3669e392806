#!/usr/bin/env bash
# Installs what is missing, builds, and runs the screen saver under Wine.
#   bash scripts/run.sh        full screen ("/s"; "bash scripts/run.sh /s" too)
#   bash scripts/run.sh /p     the preview, inside a small bundled host window
#   bash scripts/run.sh /c     the options dialog (any other argument too)
#   bash scripts/run.sh linux       the Linux program plx in its own full-screen window
#   bash scripts/run.sh linux-hack  plx as an xscreensaver hack, in a stand-in host's window
# On $DISPLAY when there is one, in a Wine desktop of the display's size (its first monitor's);
# otherwise in a private Xvfb, where a screenshot is taken after a few seconds and its path
# printed. The Wine prefix lives in build/wine-run, never in ~/.wine.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "run: $*"; }
arg=${1:-/s}

# Silent when every package is there; it says what it installs otherwise.
bash scripts/install-deps.sh
mkdir -p build
say "building (a first build takes about a minute; full log in build/run-build.log)"
# The build's own milestones as they happen; everything else goes to the log.
if ! bash scripts/build.sh 2>&1 | tee build/run-build.log |
  sed -un -e 's/^build: /run:   /p' -e 's/^built: \(.*PLX\.scr.*\)/run:   built \1/p' \
    -e 's/^\[ *\([0-9]*\)%\] Built target \(.*\)/run:   \1% \2/p'; then
  tail -n 30 build/run-build.log
  say "the build failed; see build/run-build.log"
  exit 1
fi

# The Linux program: natively on $DISPLAY, or in a private Xvfb for a screenshot.
if [[ $arg == linux || $arg == linux-hack ]]; then
  plx=$PWD/build/native/plx
  [[ -x $plx ]] || { say "build/native/plx was not built (is libx11-dev installed?)"; exit 1; }
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/plx-run.XXXXXX")
  xvfb=
  cleanup() {
    [[ -n ${host:-} ]] && kill "$host" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
  }
  trap cleanup EXIT
  if [[ -z ${DISPLAY:-} ]]; then
    say "no \$DISPLAY: running plx in a private Xvfb (1024x768) for a screenshot"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" </dev/null >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
    export DISPLAY=:$(<"$tmp/display")
  fi
  run_plx=("$plx")
  if [[ $arg == linux-hack ]]; then
    # The host's window takes clicks, as the daemon's does; plx draws into it without gestures.
    mkfifo "$tmp/host.in"
    exec 7<>"$tmp/host.in"
    build/native/x11_plxhost 640 480 <&7 >"$tmp/host.out" 2>&1 &
    host=$!
    for _ in $(seq 100); do grep -q '^HACK=' "$tmp/host.out" 2>/dev/null && break; sleep 0.05; done
    eval "$(head -n 1 "$tmp/host.out")"
    run_plx+=(--root --window-id "$HACK")
    say "plx as a hack in window $HACK of a stand-in host (Ctrl-C ends both)"
  else
    say "plx in its own window (a double-click ends it; settings in ~/.config/plx/settings)"
  fi
  if [[ -n $xvfb ]]; then
    "${run_plx[@]}" &
    pid=$!
    sleep 3
    shot=$PWD/build/plx-linux-screenshot.png
    import -silent -window root "$shot"
    kill "$pid" 2>/dev/null || true
    echo "screenshot: $shot"
  else
    "${run_plx[@]}"
  fi
  exit 0
fi

export PLX_WINE_TEMPLATE=$PWD/build/wine-template
source tests/support/wine-env.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
what="PLX.scr $arg"
case $arg in /p|/P) what="the preview in build/win64/plxhost.exe" ;; esac

# The size of the display's first monitor, else of the whole display, else 1024x768.
display_size() {
  local s
  s=$(xdpyinfo -ext XINERAMA 2>/dev/null | awk '/^ *head #0:/ { print $3; exit }') || s=
  [[ $s =~ ^[0-9]+x[0-9]+$ ]] || s=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }') || s=
  [[ $s =~ ^[0-9]+x[0-9]+$ ]] || s=1024x768
  echo "$s"
}

if [[ -n ${DISPLAY:-} ]]; then
  [[ -f build/wine-run/.ready ]] || say "making the Wine prefix build/wine-run (first run only, about 10 s)"
  plx_wine_template "$PWD/build/wine-run"
  export WINEPREFIX=$PWD/build/wine-run
  size=$(display_size)
  say "Wine desktop of $size, the size of display $DISPLAY"
  "$PLX_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1
  # The desktop that reg.exe itself brought up still has the old size: start afresh.
  _plx_wineserver_stop "$WINEPREFIX"
  case $arg in
    /p|/P) say "starting $what (close its window to end it)" ;;
    /s|/S) say "starting $what (a double-click ends it)" ;;
    *) say "starting $what (close the dialog to end it)" ;;
  esac
  case $arg in
    /p|/P) "$PLX_WINE" build/win64/plxhost.exe inproc 0 ;;
    *) "$PLX_WINE" build/win64/PLX.scr "$arg" ;;
  esac
else
  say "no \$DISPLAY: starting $what in a private Xvfb (1024x768) for a screenshot"
  plx_session_start
  shot=$PWD/build/plx-screenshot.png
  case $arg in
    /p|/P) "$PLX_WINE" build/win64/plxhost.exe inproc 4 >/dev/null 2>&1 & ;;
    *) "$PLX_WINE" build/win64/PLX.scr "$arg" </dev/null >/dev/null 2>&1 & ;;
  esac
  sleep 4
  plx_screenshot "$shot"
  echo "screenshot: $shot"
fi

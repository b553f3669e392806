#!/usr/bin/env bash
# Installs what is missing, builds, and runs the screen saver under Wine.
#   scripts/run.sh            full screen ("/s")
#   scripts/run.sh /p         the preview, inside a small bundled host window
#   scripts/run.sh /c         the options dialog (any other argument too)
# On $DISPLAY when there is one; otherwise in a private Xvfb, where a screenshot is taken
# after a few seconds and its path printed. The Wine prefix lives in build/wine-run, never
# in ~/.wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
arg=${1:-/s}
export PLX_WINE_TEMPLATE=$PWD/build/wine-template
source tests/e2e/lib/wine-env.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
run() {
  case $arg in
    /p|/P) "$PLX_WINE" build/win64/plxhost.exe inproc 0 ;;
    *) "$PLX_WINE" build/win64/PLX.scr "$arg" ;;
  esac
}
if [[ -n ${DISPLAY:-} ]]; then
  plx_wine_template "$PWD/build/wine-run"
  export WINEPREFIX=$PWD/build/wine-run
  run
else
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

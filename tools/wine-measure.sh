#!/usr/bin/env bash
# Performance figures under Wine in a throw-away session (own Xvfb desktop of 1024 x 768, own
# prefix): the tick with its copy to the window for several fields (plxhost ticktime), and how
# long a double-click takes to end "PLX.scr /s" with 32767 random-size balls.
#   bash tools/wine-measure.sh [WIN_BUILD_DIR]   (default build/win64)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/lib/wine-env.sh
WIN_BUILD=$(realpath "${1:-build/win64}")
plx_session_start

ticktime() {  # TICKS ARGS...
  echo "== plxhost.exe ticktime $*"
  plx_wine "$WIN_BUILD/plxhost.exe" ticktime "$@" 2>/dev/null
}
ticktime 2000
ticktime 2000 --balls 20 --random-size 0
ticktime 100 --balls 1000 --random-size 1
ticktime 30 --balls 5000 --random-size 0
ticktime 30 --balls 5000 --random-size 1
ticktime 30 --balls 8000 --random-size 1
ticktime 30 --balls 8000 --random-size 0
ticktime 10 --balls 32767 --random-size 1
ticktime 5 --balls 32767 --random-size 0

# A double-click on a running field of 32767 random-size balls.
reg() { plx_wine reg add 'HKCU\Software\VESK\PLX' /v "$1" /d "$2" /f >/dev/null 2>&1; }
reg MAX_MAL 32767
reg SIZE_RANDOM 1
now_ms() { echo $(($(date +%s%N) / 1000000)); }
for run in 1 2 3; do
  plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$WIN_BUILD/PLX.scr" /s
  pid=$PLX_PID
  sleep 4  # the field is up and ticking
  a=$PLX_SESSION_DIR/a.png b=$PLX_SESSION_DIR/b.png
  plx_screenshot "$a"; sleep 0.3; plx_screenshot "$b"
  moved=$(plx_pixels diff "$a" "$b")
  xdotool mousemove 500 400; sleep 0.2
  xdotool click 1; sleep 0.08
  t0=$(now_ms)
  xdotool click 1
  plx_wait_pid_exit "$pid" 10 || { echo "PLX.scr did not end"; exit 1; }
  t1=$(now_ms)
  echo "== double-click at 32767 random-size balls, run $run: changed_pixels_in_0.3s=$moved exit_after_second_click_ms=$((t1 - t0))"
  wait "$pid" || true
done

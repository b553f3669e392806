#!/usr/bin/env bash
# Performance figures under Wine in a throw-away session (own Xvfb desktop, 1024 x 768 unless
# PLX_MEASURE_SCREEN=WxHxDEPTH, own prefix): the tick with its copy to the window for several
# fields (plxhost ticktime), the start of a field from the registry, the pool's threads under
# taskset, and how long a double-click takes to end "PLX.scr /s" with 32767 random-size balls.
# With a second build folder, each figure is measured with both builds in turn, ROUNDS times
# (PLX_MEASURE_ROUNDS, default 1), so that both see the same load.
#   bash tools/wine-measure.sh [WIN_BUILD_DIR [BASE_WIN_BUILD_DIR]]   (default build/win64)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/support/wine-env.sh
WIN_BUILD=$(realpath "${1:-build/win64}")
BASE_BUILD=${2:+$(realpath "$2")}
ROUNDS=${PLX_MEASURE_ROUNDS:-1}
[[ -n ${PLX_MEASURE_SCREEN:-} ]] && _PLX_SCREEN=$PLX_MEASURE_SCREEN
plx_session_start
if [[ -n ${PLX_MEASURE_SCREEN:-} ]]; then
  # Wine's virtual desktop of the same size (the registry file is plain text while no server runs).
  "$PLX_WINESERVER" -k 2>/dev/null || true
  sed -i "s/^\"Default\"=\"1024x768\"/\"Default\"=\"${PLX_MEASURE_SCREEN%x*}\"/" "$PLX_WINEPREFIX/user.reg"
fi

ticktime() {  # TICKS ARGS...
  local r b
  for ((r = 1; r <= ROUNDS; r++)); do
    for b in "$WIN_BUILD" ${BASE_BUILD:+"$BASE_BUILD"}; do
      echo "== $([[ $b == "$WIN_BUILD" ]] && echo this || echo base) plxhost.exe ticktime $*"
      plx_wine "$b/plxhost.exe" ticktime "$@" 2>/dev/null
    done
  done
}
if [[ -n ${PLX_MEASURE_FIELDS:-} ]]; then  # "TICKS ARGS;TICKS ARGS;..." instead of the list below
  IFS=';' read -ra fields <<<"$PLX_MEASURE_FIELDS"
  for f in "${fields[@]}"; do ticktime $f; done
  exit 0
fi
ticktime 2000
ticktime 2000 --balls 20 --random-size 0
ticktime 100 --balls 1000 --random-size 1
ticktime 30 --balls 5000 --random-size 0
ticktime 30 --balls 5000 --random-size 1
ticktime 30 --balls 8000 --random-size 1
ticktime 30 --balls 8000 --random-size 0
ticktime 10 --balls 32767 --random-size 1
ticktime 5 --balls 32767 --random-size 0
ticktime 500 --balls 300 --random-size 1
# The start of a field as the saver reads it: through the registry.
ticktime 10 --balls 20 --random-size 1 --registry
ticktime 10 --balls 32767 --random-size 1 --registry
# The pool's threads when the process may run on two cores only.
echo "== taskset -c 0,1 plxhost.exe ticktime 5 --balls 20"
taskset -c 0,1 "$PLX_WINE" "$WIN_BUILD/plxhost.exe" ticktime 5 --balls 20 2>/dev/null | tr -d '\r' | grep threads=

[[ -n ${PLX_MEASURE_NO_CLICK:-} ]] && exit 0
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

#!/usr/bin/env bash
# The copy of a frame's changed boxes to the window under Wine, one blit a box against one blit
# through a clip region of the boxes (win32_copyCost), in a throw-away session on a 1920 x 1080
# desktop (PLX_MEASURE_SCREEN=WxHxDEPTH for another). Each way runs ROUNDS times
# (PLX_MEASURE_ROUNDS, default 3), alternating; a run's CPU is the program's, the Wine server's
# and the X server's (from /proc/PID/task/*/schedstat, to the nanosecond), a frame's the run's
# over its frames. The medians are printed last.
#   bash tools/wine-copy-measure.sh [WIN_BUILD_DIR]          (default build/win64)
# PLX_MEASURE_FIELDS: "BALLS:SIZE_TWIPS ..." (default "300:405 1000:270 3000:180"), 1000 frames each.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/support/wine-env.sh
WIN_BUILD=$(realpath "${1:-build/win64}")
ROUNDS=${PLX_MEASURE_ROUNDS:-3}
FIELDS=${PLX_MEASURE_FIELDS:-300:405 1000:270 3000:180}
FRAMES=1000
_PLX_SCREEN=${PLX_MEASURE_SCREEN:-1920x1080x24}
plx_session_start
# Wine's virtual desktop of the same size (the registry file is plain text while no server runs).
"$PLX_WINESERVER" -k 2>/dev/null || true
sed -i "s/^\"Default\"=\"1024x768\"/\"Default\"=\"${_PLX_SCREEN%x*}\"/" "$PLX_WINEPREFIX/user.reg"

cpu_ns() {  # PIDS...: the CPU time of their threads so far
  local p
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
wineservers() {  # the Wine servers of this session's prefix
  local p
  for p in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
    if { tr "\0" "\n" <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$PLX_WINEPREFIX"; then echo "$p"; fi
  done
}
plx_wine "$WIN_BUILD/win32_copyCost.exe" boxes 20 10 >/dev/null 2>&1  # the Wine server up and warm

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); desktop ${_PLX_SCREEN}"
declare -A totals
for field in $FIELDS; do
  balls=${field%%:*} size=${field#*:}
  for ((r = 1; r <= ROUNDS; r++)); do
    for way in boxes region; do
      servers=$(wineservers)
      # shellcheck disable=SC2086
      s0=$(cpu_ns $servers "$PLX_XVFB_PID")
      out=$(plx_wine "$WIN_BUILD/win32_copyCost.exe" "$way" "$balls" "$FRAMES" "$size" 2>/dev/null)
      # shellcheck disable=SC2086
      s1=$(cpu_ns $servers "$PLX_XVFB_PID")
      cpu=$(sed -n 's/.*process_cpu_ms=\([0-9.]*\).*/\1/p' <<<"$out")
      total=$(awk -v c="$cpu" -v s=$((s1 - s0)) -v f="$FRAMES" 'BEGIN { printf "%.3f", (c + s / 1e6) / f }')
      echo "$out servers_cpu_ms=$(awk -v s=$((s1 - s0)) 'BEGIN { printf "%.1f", s / 1e6 }') total_cpu_ms_per_frame=$total"
      totals[$balls:$way]+="$total "
    done
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for field in $FIELDS; do
  balls=${field%%:*}
  echo "median total_cpu_ms_per_frame (program + Wine server + X server), $balls balls:" \
    "boxes=$(echo "${totals[$balls:boxes]}" | median) region=$(echo "${totals[$balls:region]}" | median)"
done

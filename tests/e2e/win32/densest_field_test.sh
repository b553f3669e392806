#!/usr/bin/env bash
# The densest field the dialog accepts (Add 32767, Size 32767, Random Size off: every ball
# touches every other, some 5.4e8 touching pairs a tick) keeps running with bounded memory: its
# peak resident size stays within 100 MB of a default field's.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start
hwm_mb() { awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$1/status"; }
changed_from() {  # SHOT: the screen differs from that screenshot (a tick of the field has shown)
  local b
  b=$(shot now)
  [[ $(plx_pixels diff "$1" "$b") -gt 0 ]]
}
field_hwm() {  # LOG TICKS: starts /s, waits for TICKS ticks to show, prints the peak in MB
  plx_wine_bg "$PLX_SESSION_DIR/$1" "$SCR" /s
  local pid=$PLX_PID k
  local t0=$SECONDS
  for ((k = 0; k < $2; k++)); do
    cp "$(shot before)" "$PLX_SESSION_DIR/before-$k.png"
    plx_poll 60 changed_from "$PLX_SESSION_DIR/before-$k.png"
  done
  echo "$1: $2 changes of the picture within $((SECONDS - t0)) s" >&2
  hwm_mb "$pid"
  kill "$pid"
  plx_wait_pid_exit "$pid" 20 >/dev/null || true
}
reg_set SIZE_RANDOM 0
# A tick of the densest field takes about 3 s under Wine; the first ones start at the centre.
default=$(field_hwm default.log 2)
reg_set MAX_MAL 32767
reg_set SIZE_MAL 32767
dense=$(field_hwm dense.log 2)
echo "peak resident size: default field $default MB, densest field $dense MB"
check "the default field was measured" test "$default" -gt 0
check "the densest field holds at most 100 MB more than a default field" test $((dense - default)) -le 100
finish

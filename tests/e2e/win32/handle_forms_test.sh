#!/usr/bin/env bash
# Window handles as hosts write them: a handle printed unsigned (above 2147483647) or in its
# sign-extended negative form names the same window as "/p" host and as "/c" owner. Wine takes
# a handle whose top 16 bits are all ones for its window of any generation, so 0xFFFF0000 plus
# the low 16 bits of a real window is such a handle, in both forms.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

for form in unsigned negative; do
  out=$(plx_wine "$HOST" owned "$(winpath "$SCR")" "$form" close || true)
  echo "$out"
  for k in dialog=1 dialog_owner=ours owner_enabled_while_open=0 ended=1 owner_enabled_after=1; do
    check "/c with the $form form: $k" grep -qx "$k" <<<"$out"
  done
done

area_named() { grep -q '^area=' "$1"; }
for form in unsigned negative; do
  plx_wine_bg "$PLX_SESSION_DIR/area-$form.log" "$HOST" area 152 112
  host_pid=$PLX_PID
  check "the host names its area" plx_poll 30 area_named "$PLX_SESSION_DIR/area-$form.log"
  area=$(tr -d '\r' <"$PLX_SESSION_DIR/area-$form.log" | sed -n 's/^area=//p')
  handle=$(((area & 0xFFFF) | 0xFFFF0000))
  [[ $form == negative ]] && handle=$((handle - 0x100000000))
  echo "area $area written as $handle"
  plx_wine_bg "$PLX_SESSION_DIR/p-$form.log" "$SCR" /p "$handle"
  pid=$PLX_PID
  probe=$(plx_wine "$HOST" probe "$area" 60 || true)
  echo "$probe"
  check "/p $handle ($form) puts the preview into the area" grep -qx child=1 <<<"$probe"
  check "/p $handle ($form) gives it the area's size" grep -qx child_w=152 <<<"$probe"
  kill -KILL "$host_pid"; wait "$host_pid" 2>/dev/null || true
  check "the preview ends with its host" plx_wait_pid_exit "$pid" 30
done
finish

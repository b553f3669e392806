#!/usr/bin/env bash
# The options dialog as the system's Screen Saver Settings opens it ("/c:HWND", "/c HWND"):
# owned by that window, which stays disabled while the dialog is open and is enabled again
# when the program ends, by closing the dialog or by a double-click on a field it started.
# A handle that names no window opens the dialog as before. After "Start" the field is an
# ordinary window: the dialog comes back in front of it and takes clicks.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

for c in "colon close" "space field" "invalid close"; do
  read -r form ending <<<"$c"
  out=$(plx_wine "$HOST" owned "$(winpath "$SCR")" "$form" "$ending" || true)
  echo "$out"
  if [[ $form == invalid ]]; then
    expect="dialog=1 dialog_owner=none owner_enabled_while_open=1 ended=1 owner_enabled_after=1"
  elif [[ $ending == field ]]; then
    expect="dialog=1 dialog_owner=ours owner_enabled_while_open=0 field=1 owner_enabled_with_field=0 ended=1 owner_enabled_after=1"
  else
    expect="dialog=1 dialog_owner=ours owner_enabled_while_open=0 ended=1 owner_enabled_after=1"
  fi
  for k in $expect; do check "$form, $ending: $k" grep -qx "$k" <<<"$out"; done
done

# "Start" with a real click, then the dialog brought back to the front.
plx_wine_bg "$PLX_SESSION_DIR/opt.log" "$SCR"
pid=$PLX_PID
info=$(plx_wine "$HOST" dialog 15)
start=$(awk '$1 == "control" && $2 == "id=107" { for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
             print v["x"] + int(v["w"] / 2), v["y"] + int(v["h"] / 2) }' <<<"$info")
check=$(awk '$1 == "control" && $2 == "id=104" { for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
             print v["x"] + 8, v["y"] + int(v["h"] / 2) }' <<<"$info")
read -r sx sy <<<"$start"
read -r cx cy <<<"$check"
xdotool mousemove "$sx" "$sy"; sleep 0.2; xdotool click 1
check "\"Start\" covers the dialog with the field" wait_pixel "$sx" "$sy" 0000ff 10
out=$(plx_wine "$HOST" raise || true)
echo "$out"
check "the field started by \"Start\" is not topmost" grep -qx field_topmost=0 <<<"$out"
not_blue() { [[ $(plx_pixel "$1" "$2") != 0000ff ]]; }
check "the dialog shows in front of the field again" plx_poll 10 not_blue "$sx" "$sy"
check "the field still shows around it" plx_pixels count "$(shot raised)" 0000ff 400 0 1024 768 --min $((624 * 768 * 8 / 10)) >/dev/null
check "before the click Random Size is stored as 1" test "$(reg_value SIZE_RANDOM)" = 1
xdotool mousemove "$cx" "$cy"; sleep 0.2; xdotool click 1
check "the dialog takes a click: Random Size stored as 0" wait_reg SIZE_RANDOM 0 10
check "the program runs on" alive "$pid"
plx_wine "$HOST" close >/dev/null
check "closing the dialog ends it" plx_wait_pid_exit "$pid" 5
finish

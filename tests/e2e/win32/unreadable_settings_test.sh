#!/usr/bin/env bash
# The options dialog over stored values that cannot be read as numbers: each is shown as its
# default and left exactly as it was (type and data), while the values that can be read are
# stored as usual.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

# The stored value exactly, type and bytes, as regedit exports it. Wine's regedit prints four
# bytes of a two-byte REG_DWORD, the upper two whatever lies beyond: only the lower two count.
raw_value() {
  local out=$PLX_SESSION_DIR/export.reg
  rm -f "$out"
  plx_wine regedit /e "$(winpath "$out")" 'HKEY_CURRENT_USER\Software\VESK\PLX' >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$out" 2>/dev/null | tr -d '\r' | grep "^\"$1\"=" |
    sed -E 's/=dword:[0-9a-f]{4}([0-9a-f]{4})$/=dword, low bytes:\1/' || true
}
dialog_check() {  # the check state of "Random Size" (control 104) in the inspector's listing
  awk '$1 == "control" && $2 == "id=104" { for (i = 3; i <= NF; i++) if ($i ~ /^check=/) { sub("check=", "", $i); print $i } }' <<<"$1"
}

# SIZE_RANDOM in forms the store cannot read; the dialog's check box starts clear, so its
# default (ticked) differs from what the control held.
cases=("binary hex:00,01" "none hex(0):31,00" "two-byte-dword hex(4):01,00" "unknown-type hex(1234):31,00")
for c in "${cases[@]}"; do
  name=${c%% *} data=${c#* }
  plx_wine reg delete 'HKCU\Software\VESK\PLX' /f >/dev/null 2>&1 || true
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\VESK\\PLX]\r\n"SIZE_RANDOM"=%s\r\n' \
    "$data" >"$PLX_SESSION_DIR/$name.reg"
  plx_wine regedit /s "$(winpath "$PLX_SESSION_DIR/$name.reg")" >/dev/null 2>&1
  before=$(raw_value SIZE_RANDOM)
  echo "$name: stored as: $before"
  check "$name: the value is in place" test -n "$before"
  plx_wine_bg "$PLX_SESSION_DIR/$name.log" "$SCR" /c
  pid=$PLX_PID
  info=$(plx_wine "$HOST" dialog 20 || true)
  check "$name: Random Size shows its default, ticked" test "$(dialog_check "$info")" = 1
  # The dialog is up, so loading is over: the readable values (missing here) are stored ...
  check "$name: the missing count was stored" test "$(reg_value MAX_MAL)" = 20
  # ... and the unreadable one is as it was.
  check_eq "$name: SIZE_RANDOM is left as it was" "$before" "$(raw_value SIZE_RANDOM)"
  plx_wine "$HOST" close >/dev/null || true
  check "$name: closing the dialog ends the program" plx_wait_pid_exit "$pid" 10
done
finish

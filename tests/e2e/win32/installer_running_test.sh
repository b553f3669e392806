#!/usr/bin/env bash
# Installing and uninstalling silently while PLX runs. A running PLX.scr is ended and its file
# replaced or removed (exit 0). A file that stays in use (here: held by a second name of the
# same file, running as a program the installer does not end) is never reported as success:
# for everyone it is replaced or deleted at the next restart (exit 3010, the rename pending);
# only for me the run fails with nothing changed, and the uninstaller stays to be run again.
source "$(dirname "$0")/../../support/common.sh"
SETUP=$(setup_exe)
plx_session_start

SYS=$WINEPREFIX/drive_c/windows/system32
MINE_WIN='C:\users\root\AppData\Local\Programs\PLX'
MINE=$WINEPREFIX/drive_c/users/root/AppData/Local/Programs/PLX
PENDING_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'

# run_status COMMAND...: the exit status of a Wine program, as the only output.
run_status() { local rc=0; plx_wine "$@" >/dev/null || rc=$?; echo "$rc"; }
# uninstall_status DIR_WIN DIR: the exit status of a silent uninstall. Uninstall.exe hands over
# to a copy of itself in the temp folder and returns at once; that copy's status is the result,
# so the test runs the copy itself as the hand-over does: "_?=" and the folder, unquoted, last
# (through cmd, which passes the command line as it stands).
uninstall_status() {
  cp "$2/Uninstall.exe" "$WINEPREFIX/drive_c/users/root/Temp/plx-uninstall-copy.exe"
  run_status cmd.exe /c "C:\\users\\root\\Temp\\plx-uninstall-copy.exe /S _?=$1"
}
# A PLX.scr that differs from the release (bytes appended), so that a replacement shows.
make_old() { cp "$SCR" "$1"; printf 'older build' >>"$1"; }
# start_saver WINPATH: runs it full screen and waits for its field.
start_saver() {
  plx_wine_bg "$PLX_SESSION_DIR/saver.$RANDOM.log" "$1" /s
  SAVER_PID=$PLX_PID
  wait_pixel 3 3 0000ff 20
}
pending() {
  plx_wine reg query "$PENDING_KEY" /v PendingFileRenameOperations 2>/dev/null |
    awk '$1 == "PendingFileRenameOperations" { print $3 }'
}
has_key() { plx_wine reg query "$1" >/dev/null 2>&1; }
no_key() { ! has_key "$1"; }

check_eq "the installer runs silently" 0 "$(run_status "$SETUP" /S)"

# For everyone, over the running saver: it is ended and the file replaced.
make_old "$SYS/PLX.scr"
check "the old saver runs from the system folder" start_saver 'C:\windows\system32\PLX.scr'
check_eq "installing over the running saver succeeds" 0 "$(run_status "$SETUP" /S)"
check "the running saver was ended" plx_wait_pid_exit "$SAVER_PID" 5
saver_status() { local rc=0; wait "$SAVER_PID" || rc=$?; echo "$rc"; }
check_eq "it was asked to close and ended as it does itself (not killed, exit 1)" 0 "$(saver_status)"
check "and its file replaced" cmp -s "$SCR" "$SYS/PLX.scr"
check "no replacement is left for a restart" test -z "$(pending)"

# Uninstalling for everyone with the saver running: ended, file gone.
check "the saver runs again" start_saver 'C:\windows\system32\PLX.scr'
check_eq "uninstalling with the saver running succeeds" 0 "$(uninstall_status 'C:\Program Files\PLX' "$WINEPREFIX/drive_c/Program Files/PLX")"
check "the running saver was ended again" plx_wait_pid_exit "$SAVER_PID" 5
check "PLX.scr is removed" test ! -e "$SYS/PLX.scr"
check "the uninstaller is removed" test ! -e "$WINEPREFIX/drive_c/Program Files/PLX"

# Only for me, over the running saver.
check_eq "installing only for me succeeds" 0 "$(run_status "$SETUP" /S /CURRENTUSER)"
make_old "$MINE/PLX.scr"
check "the old saver runs from the user's folder" start_saver "$MINE_WIN\\PLX.scr"
check_eq "installing only for me over the running saver succeeds" 0 "$(run_status "$SETUP" /S /CURRENTUSER)"
check "that saver was ended" plx_wait_pid_exit "$SAVER_PID" 5
check "and its file replaced" cmp -s "$SCR" "$MINE/PLX.scr"

# A file that stays in use: a second name of the same file runs (a program the installer does
# not see as PLX.scr, so does not end); the file cannot be deleted while it runs.
make_old "$MINE/PLX.scr"
ln "$MINE/PLX.scr" "$MINE/held.scr"
check "a program holding the user's PLX.scr runs" start_saver "$MINE_WIN\\held.scr"
held=$SAVER_PID
rc=$(run_status "$SETUP" /S /CURRENTUSER)
echo "installing only for me over a held file: exit $rc"
check "installing only for me over a held file fails" test "$rc" -ne 0
check "the old file stays whole" cmp -s "$MINE/PLX.scr" "$MINE/held.scr"
check "no new file is left beside it" test ! -e "$MINE/PLX.scr.new"
rc=$(uninstall_status "$MINE_WIN" "$MINE")
echo "uninstalling only for me with the file held: exit $rc"
check "uninstalling only for me with the file held fails" test "$rc" -ne 0
check "PLX.scr stays" test -f "$MINE/PLX.scr"
check "and so do its uninstaller" test -f "$MINE/Uninstall.exe"
check "and its entry" has_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
kill "$held" 2>/dev/null || true
plx_wait_pid_exit "$held" 5 || true
check_eq "once the file is free the uninstaller runs" 0 "$(uninstall_status "$MINE_WIN" "$MINE")"
check "and removes PLX.scr" test ! -e "$MINE/PLX.scr"

# For everyone with the file held: replaced, and at the end deleted, at the next restart.
check_eq "the installer runs for everyone again" 0 "$(run_status "$SETUP" /S /ALLUSERS)"
make_old "$SYS/PLX.scr"
ln "$SYS/PLX.scr" "$SYS/held.scr"
check "a program holding the system PLX.scr runs" start_saver 'C:\windows\system32\held.scr'
held=$SAVER_PID
# 3010 (restart needed), as Wine passes it on: the low byte of the exit code.
restart=$((3010 & 255))
check_eq "installing for everyone over a held file asks for a restart" "$restart" "$(run_status "$SETUP" /S /ALLUSERS)"
p=$(pending)
echo "pending: $p"
check "the new file replaces PLX.scr at the restart" \
  grep -qiF 'PLX.scr.new\0!\??\C:\windows\system32\PLX.scr' <<<"$p"
check "the old file is still whole until then" cmp -s "$SYS/PLX.scr" "$SYS/held.scr"
check_eq "uninstalling for everyone with the file held asks for a restart" "$restart" "$(uninstall_status 'C:\Program Files\PLX' "$WINEPREFIX/drive_c/Program Files/PLX")"
p=$(pending)
echo "pending: $p"
check "PLX.scr is deleted at the restart" grep -qiE '[?]\\C:\\windows\\system32\\PLX\.scr\\0(\\0|$)' <<<"$p"
check "the entry is removed" no_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
finish

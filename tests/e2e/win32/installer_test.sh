#!/usr/bin/env bash
# The release installer, silently as "setup.exe /S" (for everyone): PLX.scr lands in the 64-bit
# system folder, becomes the current screen saver and runs from there; the uninstaller is
# registered. A silent uninstall removes the file and the entry and clears the screen saver, but
# keeps the stored settings; a screen saver chosen since is left alone. Both windows of the
# installed saver carry its icon. "/CURRENTUSER" installs into the user's own programs folder
# with an entry under HKCU; uninstalling either install leaves the other one and its choice of
# screen saver alone.
source "$(dirname "$0")/../../support/common.sh"
SETUP=$(setup_exe)
version=${SETUP##*/PLX-}
version=${version%-setup.exe}
plx_session_start

SYS=$WINEPREFIX/drive_c/windows/system32
UNINST_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
UNINSTALLER='C:\Program Files\PLX\Uninstall.exe'

# reg_get KEY NAME: the data of a value, or nothing (and status 1) when there is none.
reg_get() {
  plx_wine reg query "$1" /v "$2" 2>/dev/null |
    awk -v n="$2" 'tolower($1) == tolower(n) && $2 ~ /^REG_/ { $1 = ""; $2 = ""; sub(/^  /, ""); print; f = 1 }
                   END { exit !f }'
}
no_key() { ! plx_wine reg query "$1" >/dev/null 2>&1; }
has_key() { plx_wine reg query "$1" >/dev/null 2>&1; }
scrnsave() { reg_get 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE; }
no_scrnsave() { ! scrnsave >/dev/null; }
not() { ! "$@"; }
same_text_ci() { [[ ${1,,} == "${2,,}" ]]; }
# The window's icon, as Wine hands it to X from the window class, is PLX's own.
icon_is_plx() {
  local wid
  wid=$(plx_wait_window_name '^PLX$' 15) || return 1
  xprop -id "$wid" -notype 32c _NET_WM_ICON | "$PLX_PYTHON" "$E2E_LIB/wmIcon.py"
}

uninstall() {
  plx_wine "$UNINSTALLER" /S || return 1
  wait_uninstaller_gone
}

check "the installer runs silently" plx_wine "$SETUP" /S
check "PLX.scr is installed into the 64-bit system folder" cmp -s "$SCR" "$SYS/PLX.scr"
saver=$(scrnsave || true)
echo "SCRNSAVE.EXE=$saver"
check "PLX is the current screen saver" same_text_ci "$saver" 'C:\windows\system32\PLX.scr'
check "the uninstaller is registered" test "$(reg_get "$UNINST_KEY" UninstallString)" = "\"$UNINSTALLER\""
check "the entry names PLX, its version and VESK" test \
  "$(reg_get "$UNINST_KEY" DisplayName)|$(reg_get "$UNINST_KEY" DisplayVersion)|$(reg_get "$UNINST_KEY" Publisher)" \
  = "PLX screen saver|$version|VESK"
check "the uninstaller is there" test -f "$WINEPREFIX/drive_c/Program Files/PLX/Uninstall.exe"

# The installed saver, started as the system starts the current one.
plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$saver" /s
pid=$PLX_PID
check "the installed saver shows the blue field" wait_pixel 3 3 0000ff 20
sleep 0.5
a=$(shot a)
check "with its black rings" test "$(plx_pixels count "$a" 000000)" -gt 200
check "the screen window carries PLX's icon" icon_is_plx
xdotool mousemove 400 300; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "a double-click ends it" plx_wait_pid_exit "$pid" 2
check "it stored its settings" test "$(reg_value MAX_MAL)" = 20
reg_set SPEED_MAL 7
plx_wine_bg "$PLX_SESSION_DIR/options.log" "$saver" /c
check "the options dialog carries PLX's icon" icon_is_plx
plx_wine "$HOST" close >/dev/null
check "the options dialog closes" plx_wait_pid_exit "$PLX_PID" 5

check "the uninstaller runs silently" uninstall
check "PLX.scr is removed" test ! -e "$SYS/PLX.scr"
check "the uninstaller removed itself and its folder" test ! -e "$WINEPREFIX/drive_c/Program Files/PLX"
check "the entry is removed" no_key "$UNINST_KEY"
check "SCRNSAVE.EXE is cleared" no_scrnsave
check "the stored settings are kept" test "$(reg_value MAX_MAL)|$(reg_value SPEED_MAL)" = "20|7"

# Installed again, then another saver chosen: uninstalling leaves that choice alone.
check "the installer runs again" plx_wine "$SETUP" /S
check "PLX.scr is back" test -f "$SYS/PLX.scr"
plx_wine reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d 'C:\windows\system32\Other.scr' /f >/dev/null
check "the uninstaller runs silently again" uninstall
check "PLX.scr is removed again" test ! -e "$SYS/PLX.scr"
check "another chosen saver stays chosen" test "$(scrnsave)" = 'C:\windows\system32\Other.scr'

# Only for me (any case of the switch): the user's own programs folder, the full path as the
# screen saver, the entry under HKCU.
MINE_WIN='C:\users\root\AppData\Local\Programs\PLX'
MINE=$WINEPREFIX/drive_c/users/root/AppData/Local/Programs/PLX
USER_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
uninstall_mine() {
  plx_wine "$MINE_WIN\\Uninstall.exe" /S || return 1
  wait_uninstaller_gone
}
check "the installer runs silently for me only" plx_wine "$SETUP" /S /currentuser
check "PLX.scr is in the user's programs folder" cmp -s "$SCR" "$MINE/PLX.scr"
check "nothing went into the system folder" test ! -e "$SYS/PLX.scr"
check_eq "PLX is that user's screen saver, by its full path" "$MINE_WIN\PLX.scr" "$(scrnsave)"
check_eq "the uninstaller is registered under HKCU" "\"$MINE_WIN\Uninstall.exe\"" "$(reg_get "$USER_KEY" UninstallString)"
check_eq "the entry names where it is" "$MINE_WIN" "$(reg_get "$USER_KEY" InstallLocation)"
size=$(reg_get "$USER_KEY" EstimatedSize)
kb=$(( ($(stat -c %s "$MINE/PLX.scr") + $(stat -c %s "$MINE/Uninstall.exe")) / 1024 ))
echo "EstimatedSize=$size ($kb KB on disk)"
check "its size counts PLX.scr and the uninstaller" test $((size)) -ge "$kb" -a $((size)) -le $((kb + 2))
check "no entry under HKLM" no_key "$UNINST_KEY"

# Then for everyone as well; removing the user's own install leaves that one alone.
check "the installer runs silently for everyone beside it" plx_wine "$SETUP" /S /ALLUSERS
check "PLX is now the system folder's" same_text_ci "$(scrnsave)" 'C:\windows\system32\PLX.scr'
check "the user's uninstaller runs silently" uninstall_mine
check "the user's folder is removed" test ! -e "$MINE"
check "the user's entry is removed" no_key "$USER_KEY"
check "the installation for everyone stays" test -f "$SYS/PLX.scr"
check "with its entry" has_key "$UNINST_KEY"
check "and the screen saver it set" same_text_ci "$(scrnsave)" 'C:\windows\system32\PLX.scr'

# And the other way round.
check "the installer runs silently for me again" plx_wine "$SETUP" /S /CurrentUser
check "the uninstaller for everyone runs silently" uninstall
check "the system folder's PLX.scr is removed" test ! -e "$SYS/PLX.scr"
check "the user's PLX.scr stays" cmp -s "$SCR" "$MINE/PLX.scr"
check "with its entry" has_key "$USER_KEY"
check_eq "and stays the screen saver" "$MINE_WIN\PLX.scr" "$(scrnsave)"
check "the user's uninstaller runs silently again" uninstall_mine
check "SCRNSAVE.EXE is cleared again" no_scrnsave

check "both switches at once are refused" not plx_wine "$SETUP" /S /ALLUSERS /CURRENTUSER
check "and install nothing" test ! -e "$SYS/PLX.scr" -a ! -e "$MINE"
finish

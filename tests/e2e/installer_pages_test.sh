#!/usr/bin/env bash
# The installer and the uninstaller as a user meets them, page by page (Enter and the mouse):
# the installer's pages end with PLX installed and chosen; ticking "Remove my PLX settings" in
# the uninstaller deletes the stored settings as well. The pages sit at fixed places on the
# 1024x768 screen, each told apart by one pixel.
source "$(dirname "$0")/lib/common.sh"
SETUP=$(setup_exe)
plx_session_start
SYS=$WINEPREFIX/drive_c/windows/system32

no_key() { ! plx_wine reg query "$1" >/dev/null 2>&1; }
no_scrnsave() { ! plx_wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE >/dev/null 2>&1; }
# Green pixels inside the "Remove my PLX settings" box: its tick.
tick_pixels() { plx_pixels count "$(shot "$1")" 21a521 442 374 455 387 --tol 24; }

# Welcome and Finish have the dark blue side bar at (275, 500); the licence page is grey there.
plx_wine_bg "$PLX_SESSION_DIR/setup.log" "$SETUP"
setup_pid=$PLX_PID
check "the installer opens on its welcome page" wait_pixel 275 500 000080 30
xdotool key Return
check "Next leads to the licence" wait_pixel 275 500 f5f5f5 10
xdotool key Return
check "I Agree installs and leads to the finish page" wait_pixel 275 500 000080 30
check "PLX.scr is installed" cmp -s "$SCR" "$SYS/PLX.scr"
check "PLX is the current screen saver" test "$(plx_wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE |
  awk '$1 == "SCRNSAVE.EXE" { print $3 }')" = 'C:\windows\system32\PLX.scr'
xdotool key Return
check "Finish closes the installer" plx_wait_pid_exit "$setup_pid" 10
reg_set MAX_MAL 5

# The uninstaller: a confirmation page (grey at (500, 450)), the components page (its white
# list there), then the progress page (its full blue bar at (500, 317)).
plx_wine_bg "$PLX_SESSION_DIR/uninstall.log" 'C:\Program Files\PLX\Uninstall.exe'
check "the uninstaller opens on its confirmation page" wait_pixel 500 450 f5f5f5 30
xdotool key Return
check "Next leads to the components" wait_pixel 500 450 ffffff 10
before=$(tick_pixels unticked)
xdotool mousemove 448 380 click 1
sleep 0.5
after=$(tick_pixels ticked)
echo "tick pixels: $before before the click, $after after"
check "the settings box starts unticked and the click ticks it" test "$before" -eq 0 -a "$after" -gt 10
xdotool key Return
check "Uninstall runs to the end" wait_pixel 500 317 3096fa 20
xdotool key Return
check "Close ends the uninstaller" wait_uninstaller_gone
check "PLX.scr is removed" test ! -e "$SYS/PLX.scr"
check "the entry is removed" no_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
check "SCRNSAVE.EXE is cleared" no_scrnsave
check "the ticked box removed the stored settings" no_key 'HKCU\Software\VESK\PLX'
finish

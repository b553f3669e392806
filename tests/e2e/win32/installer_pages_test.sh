#!/usr/bin/env bash
# The installer and the uninstaller as a user meets them, page by page (Enter and the mouse):
# the installer's pages end with PLX installed for everyone and chosen; the uninstaller finds
# the running PLX, says so and ends it on OK; ticking "Remove my PLX settings" deletes the
# stored settings as well; choosing "Only for me" on the installer's third page installs into
# the user's own folder. The pages sit at fixed places on the 1024x768 screen, each told apart
# by one pixel.
source "$(dirname "$0")/../../support/common.sh"
SETUP=$(setup_exe)
plx_session_start
SYS=$WINEPREFIX/drive_c/windows/system32

no_key() { ! plx_wine reg query "$1" >/dev/null 2>&1; }
no_scrnsave() { ! plx_wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE >/dev/null 2>&1; }
# The mode page (grey where the licence page has its white text box) with the radio button at
# (X, Y) chosen (its black dot).
mode_page() { pixel_is 600 420 f5f5f5 && pixel_is "$1" "$2" 000000; }
# Green pixels inside the "Remove my PLX settings" box: its tick.
tick_pixels() { plx_pixels count "$(shot "$1")" 21a521 442 374 455 387 --tol 24; }

# Welcome and Finish have the dark blue side bar at (275, 500); the licence page is grey there.
plx_wine_bg "$PLX_SESSION_DIR/setup.log" "$SETUP"
setup_pid=$PLX_PID
check "the installer opens on its welcome page" wait_pixel 275 500 000080 30
xdotool key Return
check "Next leads to the licence" wait_pixel 275 500 f5f5f5 10
xdotool key Return
# The mode page: two radio buttons, the first ("Anyone who uses this computer") chosen, since
# Wine's processes have administrator rights.
check "I Agree leads to the choice of whom PLX is for, for everyone chosen" plx_poll 10 mode_page 292 303
check "only for me not chosen" pixel_is 292 372 ffffff
xdotool key Return
check "Install installs and leads to the finish page" wait_pixel 275 500 000080 30
check "PLX.scr is installed" cmp -s "$SCR" "$SYS/PLX.scr"
check "PLX is the current screen saver" test "$(plx_wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE |
  awk '$1 == "SCRNSAVE.EXE" { print $3 }')" = 'C:\windows\system32\PLX.scr'
xdotool key Return
check "Finish closes the installer" plx_wait_pid_exit "$setup_pid" 10
reg_set MAX_MAL 5

# PLX runs (its preview window, in the screen's corner, clear of the pages).
plx_wine_bg "$PLX_SESSION_DIR/preview.log" 'C:\windows\system32\PLX.scr' /p
preview_pid=$PLX_PID
check "PLX runs beside the uninstaller" wait_pixel 3 3 0000ff 20

# The uninstaller: a confirmation page (grey at (500, 450)), the components page (its white
# list there), a message that PLX is running (its warning sign at (375, 370)), then the
# progress page (its full blue bar at (500, 317)).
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
check "Uninstall says that PLX is running" wait_pixel 375 370 fbab3a 20
check "PLX still runs while it asks" alive "$preview_pid"
xdotool key Return
check "OK ends PLX" plx_wait_pid_exit "$preview_pid" 10
check "Uninstall runs to the end" wait_pixel 500 317 3096fa 20
xdotool key Return
check "Close ends the uninstaller" wait_uninstaller_gone
check "PLX.scr is removed" test ! -e "$SYS/PLX.scr"
check "the entry is removed" no_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX'
check "SCRNSAVE.EXE is cleared" no_scrnsave
check "the ticked box removed the stored settings" no_key 'HKCU\Software\VESK\PLX'

# Only for me, chosen with the mouse.
MINE=$WINEPREFIX/drive_c/users/root/AppData/Local/Programs/PLX
plx_wine_bg "$PLX_SESSION_DIR/setup2.log" "$SETUP"
setup_pid=$PLX_PID
check "the installer opens again" wait_pixel 275 500 000080 30
xdotool key Return
check "Next leads to the licence again" wait_pixel 275 500 f5f5f5 10
xdotool key Return
check "I Agree leads to the choice again" plx_poll 10 mode_page 292 303
# The pointer moves off again: a radio button under it is drawn in the highlight colour.
xdotool mousemove 292 372 click 1 mousemove 600 650
check "a click chooses only for me" plx_poll 5 mode_page 292 372
check "and no longer for everyone" pixel_is 292 303 ffffff
xdotool key Return
check "Install leads to the finish page" wait_pixel 275 500 000080 30
check "PLX.scr is in the user's own programs folder" cmp -s "$SCR" "$MINE/PLX.scr"
check "not in the system folder" test ! -e "$SYS/PLX.scr"
check "PLX is the screen saver by its full path" test "$(plx_wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE |
  awk '$1 == "SCRNSAVE.EXE" { print $3 }')" = 'C:\users\root\AppData\Local\Programs\PLX\PLX.scr'
check "the entry is under HKCU" plx_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX' /v UninstallString >/dev/null
xdotool key Return
check "Finish closes the installer" plx_wait_pid_exit "$setup_pid" 10

# Installing again over a running PLX (an older file), and choosing Cancel when asked: PLX
# goes on running, the file stays as it was, and the installer ends with a failure.
cp "$SCR" "$PLX_SESSION_DIR/old.scr"
printf 'older build' >>"$PLX_SESSION_DIR/old.scr"
cp "$PLX_SESSION_DIR/old.scr" "$MINE/PLX.scr"
plx_wine_bg "$PLX_SESSION_DIR/preview2.log" 'C:\users\root\AppData\Local\Programs\PLX\PLX.scr' /p
preview_pid=$PLX_PID
check "the older PLX runs" wait_pixel 3 3 0000ff 20
# The question is a message box titled "PLX Setup" (the installer's own window has a blank
# after its name).
plx_wine_bg "$PLX_SESSION_DIR/setup3.log" "$SETUP" /CURRENTUSER
setup_pid=$PLX_PID
check "the installer opens for me only" wait_pixel 275 500 000080 30
xdotool key Return
check "Next leads to the licence once more" wait_pixel 275 500 f5f5f5 10
xdotool key Return
check "installing says that PLX is running" plx_wait_window_name '^PLX Setup$' 20 >/dev/null
xdotool key Escape
check "Cancel leaves the question" plx_wait_window_gone '^PLX Setup$' 10
check "PLX still runs" alive "$preview_pid"
check "its file is as it was" cmp -s "$PLX_SESSION_DIR/old.scr" "$MINE/PLX.scr"
check "no new file is left beside it" test ! -e "$MINE/PLX.scr.new"
# The progress page says "Installation Aborted"; Return (its Cancel, once the page has it)
# closes it.
close_aborted() { xdotool key Return; plx_wait_pid_exit "$setup_pid" 0.5; }
if plx_poll 10 close_aborted; then
  rc=0; wait "$setup_pid" || rc=$?
  check "the installer ends with a failure" test "$rc" -ne 0
else
  not_ok "the installer ends after Cancel"
fi
finish

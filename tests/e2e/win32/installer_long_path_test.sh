#!/usr/bin/env bash
# Paths too long for one line of a page (here: a user's programs folder deep in its profile)
# are broken only at their separators: on the mode page, the finish page and the uninstaller's
# confirmation page, each line of such a path fits its control and starts at a "\", and no
# control is clipped or cut.
source "$(dirname "$0")/../../support/common.sh"
SETUP=$(setup_exe)
plx_session_start

# The user's local application data, moved to a folder whose path is wider than the pages.
LOCAL_WIN='C:\users\root\AppData\Local\A_folder_with_a_long_name_for_this_test\And_another_one_below_it'
LOCAL=$WINEPREFIX/drive_c/users/root/AppData/Local/A_folder_with_a_long_name_for_this_test/And_another_one_below_it
mkdir -p "$LOCAL"
for key in 'User Shell Folders' 'Shell Folders'; do
  plx_reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\$key" /v 'Local AppData' \
    /d "$LOCAL_WIN" /f >/dev/null
done
MINE_WIN="$LOCAL_WIN\\Programs\\PLX"

# page NAME TITLE: as in installer_pages_test (plxprobe's view of every control).
page() {
  local out=$PLX_SESSION_DIR/$1.txt
  plx_wine "$PROBE" pages "$2" 10 >"$out" || return 1
  grep -E ' (clipped|cut|split)( |$)' "$out" >&2 || true
  grep -qx 'misfits=0' "$out"
}
# broken_at_separators NAME PATH: the page NAME shows PATH on lines of their own, broken only
# before a "\" (and at least once: it does not fit one line).
broken_at_separators() {
  "$PLX_PYTHON" - "$PLX_SESSION_DIR/$1.txt" "$2" <<'PY'
import sys
path = sys.argv[2]
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    text = line.rstrip("\n").split(" text=", 1)[-1].replace("\\r\\n", "\n")
    lines = text.split("\n")
    for i in range(len(lines)):
        for j in range(i + 2, len(lines) + 1):
            if "".join(lines[i:j]) == path and all(l.startswith("\\") for l in lines[i + 1:j]):
                sys.exit(0)
sys.exit(1)
PY
}
# The mode page (its title, as plxprobe reads it) with the radio button at (X, Y) chosen.
mode_page() { page mode "PLX Setup" 2>/dev/null; grep -qF 'text=Who is PLX for?' "$PLX_SESSION_DIR/mode.txt" && pixel_is "$1" "$2" 000000; }

plx_wine_bg "$PLX_SESSION_DIR/setup.log" "$SETUP"
setup_pid=$PLX_PID
check "the installer opens on its welcome page" wait_pixel 275 500 000080 30
xdotool key Return
check "Next leads to the licence" wait_pixel 275 500 f5f5f5 10
xdotool key Return
check "Next leads to the mode page" plx_poll 10 mode_page 292 303
xdotool mousemove 292 366 click 1 mousemove 600 650
check "a click chooses only for me" plx_poll 5 mode_page 292 366
check "every control of the mode page fits" page mode "PLX Setup"
check "the long folder is broken at its separators" broken_at_separators mode "$MINE_WIN"
xdotool key Return
check "Install leads to the finish page" wait_pixel 275 500 000080 30
check "PLX.scr is in the long folder" cmp -s "$SCR" "$LOCAL/Programs/PLX/PLX.scr"
check "every control of the finish page fits" page finish "PLX Setup"
check "the long path is broken at its separators" broken_at_separators finish "$MINE_WIN\\PLX.scr"
xdotool key Return
check "Finish closes the installer" plx_wait_pid_exit "$setup_pid" 10

plx_wine_bg "$PLX_SESSION_DIR/uninstall.log" "$MINE_WIN\\Uninstall.exe"
check "the uninstaller opens on its confirmation page" wait_pixel 500 450 f5f5f5 30
check "every control of the confirmation page fits" page unconfirm "PLX Uninstall"
check "the long path is broken at its separators there too" broken_at_separators unconfirm "$MINE_WIN\\PLX.scr"
xdotool key Return
check "Next leads to the components" wait_pixel 500 450 ffffff 10
xdotool key Return
check "Uninstall runs to the end" wait_pixel 500 317 3096fa 20
xdotool key Return
check "Close ends the uninstaller" wait_uninstaller_gone
check "PLX.scr is removed" test ! -e "$LOCAL/Programs/PLX/PLX.scr"
finish

#!/usr/bin/env bash
# The options dialog with real typing, tabbing and clicks, against the real registry.
source "$(dirname "$0")/../../support/common.sh"
plx_session_start

plx_wine_bg "$PLX_SESSION_DIR/opt.log" "$SCR"
pid=$PLX_PID
inspect() { plx_wine "$HOST" dialog 15; }
info=$(inspect)
echo "$info"
field() {  # control ID KEY -> value
  awk -v id="$1" -v k="$2" '$1 == "control" && $2 == "id=" id {
    for (i = 3; i <= NF; i++) if (index($i, k "=") == 1) { v = substr($i, length(k) + 2); if (k == "text") for (j = i + 1; j <= NF; j++) v = v " " $j; print v; exit } }' <<<"$info"
}
centre() {  # ID -> "X Y" on the screen
  echo "$(($(field "$1" x) + $(field "$1" w) / 2)) $(($(field "$1" y) + $(field "$1" h) / 2))"
}
focus() { plx_wine "$HOST" dialog 5 | awk '$1 == "focus" { sub("id=", "", $2); print $2 }'; }

check "caption PLX, fixed border, close button only" grep -q '^dialog .*client_w=134 client_h=194 minbox=0 maxbox=0 sizebox=0 sysmenu=1 text=PLX$' <<<"$info"
check "Add: shows 20" test "$(field 101 text)" = 20
check "Size: shows 400" test "$(field 102 text)" = 400
check "Speed: shows 15" test "$(field 103 text)" = 15
check "Random Size is ticked" test "$(field 104 check)" = 1
for v in MAX_MAL:20 SIZE_MAL:400 SPEED_MAL:15 COLOR_FON:16711680 SIZE_RANDOM:1; do
  check "opening stored ${v%%:*}=${v#*:}" test "$(reg_value "${v%%:*}")" = "${v#*:}"
done
read -r bx by <<<"$(centre 106)"
check "the Back Color button shows blue" test "$(plx_pixel $((bx - 30)) "$by")" = 0000ff
check "focus starts in Add:" test "$(focus)" = 101

# Typing in Add: stores every intermediate value.
xdotool key End; sleep 0.2
xdotool key BackSpace
check "deleting the 0 stores 2" wait_reg MAX_MAL 2 10
xdotool key BackSpace
check "an empty box stores 0" wait_reg MAX_MAL 0 10
xdotool type --delay 150 3
check "typing 3 stores 3" wait_reg MAX_MAL 3 10
xdotool type --delay 150 5
check "then 5 stores 35" wait_reg MAX_MAL 35 10

# Tab order: Add:, Size:, Speed:, Help, Back Color, Random Size, Start.
order=""
for _ in 1 2 3 4 5 6; do xdotool key Tab; sleep 0.2; order="$order $(focus)"; done
check "the tab order goes from the count to the size, then up to the speed" test "$order" = " 102 103 105 106 104 107"
# Back to Size: (tabbing in selects the text, so typing replaces it).
xdotool key Tab Tab; sleep 0.3
check "Tab wraps round to Size:" test "$(focus)" = 102
xdotool type --delay 150 7.5
check "typing over the selection: 7.5 stores 8" wait_reg SIZE_MAL 8 10

# Random Size: a click clears it and stores 0, another ticks it and stores 1.
read -r x y <<<"$(centre 104)"
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
check "clearing Random Size stores 0" wait_reg SIZE_RANDOM 0 10
xdotool click 1
check "ticking it again stores 1" wait_reg SIZE_RANDOM 1 10

# Help: the message box with the three lines; Enter closes it; nothing stored changes.
before=$(plx_reg query 'HKCU\Software\VESK\PLX')
read -r x y <<<"$(centre 105)"
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
box=$(plx_wine "$HOST" msgbox PLX 10 || true)
echo "$box"
check "Help shows the gestures" test "$box" = 'text=DblClick - Exit\r\nLMouse - Delete\r\nRMouse - Add'
xdotool key Return; sleep 0.5
check "Enter closes the help box" bash -c "! '$PLX_WINE' '$HOST' msgbox PLX 1 >/dev/null"
check "Help changes nothing stored" test "$(plx_reg query 'HKCU\Software\VESK\PLX')" = "$before"

# Back Color: red picked in the colour picker is stored and shown; Cancel keeps it.
read -r x y <<<"$(centre 106)"
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
check "picking red" plx_wine "$HOST" color 255 0 0
check "red is stored as 255" wait_reg COLOR_FON 255 10
check "the button turns red" wait_pixel $((bx - 30)) "$by" ff0000 10
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
check "cancelling the picker" plx_wine "$HOST" color cancel
sleep 0.5
check "Cancel keeps the stored colour" test "$(reg_value COLOR_FON)" = 255

# Start: a full-screen field with the stored settings, the dialog left open behind it.
read -r x y <<<"$(centre 107)"
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
check "Start opens the field in the stored red" wait_pixel 1000 700 ff0000 10
check "the dialog stays open" plx_wine "$HOST" dialog 2
check "the program runs on" alive "$pid"
# A double-click on the field ends the field and the dialog.
xdotool mousemove 600 500; sleep 0.2; xdotool click --repeat 2 --delay 80 1
check "a double-click on the field ends everything" plx_wait_pid_exit "$pid" 2

# Closing the dialog with its close button ends the program.
plx_wine_bg "$PLX_SESSION_DIR/opt2.log" "$SCR" /c
pid=$PLX_PID
info=$(inspect)
read -r dx dy dw _ <<<"$(awk '$1 == "dialog" { for (i = 2; i <= 5; i++) { split($i, kv, "="); printf "%s ", kv[2] } }' <<<"$info")"
# The close button sits at the right end of the title bar.
xdotool mousemove $((dx + dw - 12)) $((dy + 11)); sleep 0.2; xdotool click 1
check "the close button ends the program" plx_wait_pid_exit "$pid" 3

# Closing the dialog also ends a field started from it.
plx_wine_bg "$PLX_SESSION_DIR/opt3.log" "$SCR" /c:1234
pid=$PLX_PID
info=$(inspect)
read -r x y <<<"$(centre 107)"
xdotool mousemove "$x" "$y"; sleep 0.1; xdotool click 1
check "the field runs" wait_pixel 1000 700 ff0000 10
plx_wine "$HOST" close
check "closing the dialog ends the field too" plx_wait_pid_exit "$pid" 3
finish

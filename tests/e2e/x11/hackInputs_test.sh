#!/usr/bin/env bash
# What plx takes as a hack: its options only, never the own window's settings file (which it
# neither reads nor writes, nor does it make any other file); a colour name as the colour it
# names; and --root without $XSCREENSAVER_WINDOW draws into a window manager's virtual root.
#   hackInputs_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24

host_done() { grep -q "^done: $1" "$PLX_SESSION_DIR/host.out"; }
host() { echo "$1" >&7; plx_poll 5 host_done "$1"; }
plx_x11_host "$HOSTPROG"
# The hack's window is 400x300 at (0, 0), white; the other one 300x200 at (420, 0), grey.
hack_count() { plx_x11_count "$1" 0 0 400 300; }

# The own window's settings file: a red field of no balls, and a value missing (a reader that
# stores defaults would add it).
cfg=$HOME/.config/plx/settings
mkdir -p "${cfg%/*}"
printf 'MAX_MAL=0\nCOLOR_FON=255\nSPEED_MAL=0\nSIZE_MAL=400\n' >"$cfg"
cp "$cfg" "$PLX_SESSION_DIR/cfg.before"
touch "$PLX_SESSION_DIR/marker"
sleep 0.01  # a later time stamp for anything written from here on
for target in "--window-id $HACK" "--root"; do
  # shellcheck disable=SC2086
  XSCREENSAVER_WINDOW=$HACK plx_x11_bg "$PLX_SESSION_DIR/hack" "$PLX" $target --count 0
  check "$target: the defaults' blue, not the file's red" plx_poll 10 count_at_least 120000 0000ff 0 0 400 300
  check_eq "$target: no red" 0 "$(hack_count ff0000)"
  kill -TERM "$PLX_PID"
  plx_x11_wait "$PLX_PID"
  check "$target: the settings file is as it was" cmp -s "$cfg" "$PLX_SESSION_DIR/cfg.before"
  check_eq "$target: no file written anywhere in the home folder" "" \
    "$(find "$HOME" -newer "$PLX_SESSION_DIR/marker" \( -type f -o -type d \) -print)"
done

# Colour names as the colours they name (red is not blue): orange is ffa500, as its value is.
for bg in orange 42495 '#ffa500'; do
  plx_x11_bg "$PLX_SESSION_DIR/colour" "$PLX" --window-id "$HACK" --count 0 --background "$bg"
  check "--background $bg: orange" plx_poll 10 count_at_least 120000 ffa500 0 0 400 300
  kill -TERM "$PLX_PID"
  plx_x11_wait "$PLX_PID"
done
plx_x11_bg "$PLX_SESSION_DIR/colour" "$PLX" --window-id "$HACK" --count 0 --background navy
check "--background navy: 000080" plx_poll 10 count_at_least 120000 000080 0 0 400 300
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"

# A virtual root: the host's second window announces itself as one.
host vroot
env -u XSCREENSAVER_WINDOW "$PLX" --root --count 0 --background '#00ff00' </dev/null \
  >"$PLX_SESSION_DIR/vroot" 2>"$PLX_SESSION_DIR/vroot.err" 9>&- &
PLX_PID=$!
plx_x11_own "$PLX_PID"
check "--root draws into the virtual root" plx_poll 10 count_at_least 60000 00ff00 420 0 720 200
check_eq "and not into the root window" 0 "$(plx_x11_count 00ff00 0 300 1024 768)"
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"
echo quit >&7
finish

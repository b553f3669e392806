#!/usr/bin/env bash
# plx repaints what a window over it covered once that window goes (Expose), all of it, though
# nothing in the field changed meanwhile: a still field in its own window and as a hack.
#   expose_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
plx_x11_session_start 1024x768x24

# The stand-in host's windows (white 400x300 at (0, 0), grey 300x200 at (420, 0)) over plx
# for a moment: mapped last, they lie on top (no window manager).
cover() {
  rm -f "$PLX_SESSION_DIR/cover.out"
  "$HOSTPROG" <"$PLX_SESSION_DIR/cover.in" >"$PLX_SESSION_DIR/cover.out" 2>&1 &
  COVER_PID=$!
  plx_x11_own "$COVER_PID"
}
covered() { (($(plx_x11_count ffffff 0 0 400 300) == 120000)); }
mkfifo "$PLX_SESSION_DIR/cover.in"

# Its own window: an empty field on green, so every pixel of the covered box is known.
plx_x11_bg "$PLX_SESSION_DIR/own" "$PLX" --count 0 --background '#00ff00'
plx_wait_window_name '^PLX$' 10 >/dev/null
check "own window: the field is drawn" plx_poll 10 count_at_least 786000 00ff00
exec 7<>"$PLX_SESSION_DIR/cover.in"
cover
check "own window: the host's windows cover it" plx_poll 10 covered
echo quit >&7
plx_x11_wait "$COVER_PID" 5
exec 7>&-
check "own window: what they covered is repainted" plx_poll 5 count_at_least 786432 00ff00
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"

# As a hack in a window of a host of its own, covered by the second host's windows.
rm -f "$PLX_SESSION_DIR/host.in"
mkfifo "$PLX_SESSION_DIR/host.in"
exec 8<>"$PLX_SESSION_DIR/host.in"
"$HOSTPROG" 1024 768 <&8 >"$PLX_SESSION_DIR/host.out" 2>&1 &
plx_x11_own $!
plx_poll 10 grep -q '^HACK=' "$PLX_SESSION_DIR/host.out"
eval "$(head -n 1 "$PLX_SESSION_DIR/host.out")"
plx_x11_bg "$PLX_SESSION_DIR/hack" "$PLX" --window-id "$HACK" --count 0 --background '#00ff00'
check "hack: the field is drawn" plx_poll 10 count_at_least 786000 00ff00
exec 7<>"$PLX_SESSION_DIR/cover.in"
cover
check "hack: the second host's windows cover it" plx_poll 10 covered
echo quit >&7
plx_x11_wait "$COVER_PID" 5
exec 7>&-
check "hack: what they covered is repainted" plx_poll 5 count_at_least 786432 00ff00
echo quit >&8
plx_x11_wait "$PLX_PID" 5
finish

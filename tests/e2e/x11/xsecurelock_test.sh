#!/usr/bin/env bash
# plx under xsecurelock's saver module (saver_xscreensaver, the real one), which runs the hack
# that ~/.xscreensaver selects from the folder XSECURELOCK_XSCREENSAVER_PATH names, through the
# shell's eval: every command line the settings page gives reaches plx word for word, and the
# one that changes every widget runs on: the window shows the page's background and the frame
# rate, and the module reports no failure. Skipped where xsecurelock is not installed.
#   xsecurelock_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
PAGE=$(cd "$(dirname "$0")/../../.." && pwd)/packaging/linux/plx.xml
MODULES=/usr/libexec/xsecurelock
[[ -x $MODULES/saver_xscreensaver ]] ||
  { echo "SKIP: xsecurelock is not installed (scripts/install-deps.sh installs it)"; exit 77; }
plx_x11_session_start 1024x768x24
hacks=$PLX_SESSION_DIR/hacks
mkdir -p "$hacks"
cp "$PLX" "$hacks/plx"

plx_x11_host "$HOSTPROG" 400 300

# The module, in a process group of its own (xsecurelock ends the whole group).
SAVER=
start_saver() {  # OPTIONS: ~/.xscreensaver selects "plx --root OPTIONS"
  printf 'mode:\tone\nselected:\t0\nprograms:\t"PLX" plx --root %s \\n\n' "$1" >"$HOME/.xscreensaver"
  (cd "$MODULES" && XSCREENSAVER_WINDOW=$HACK XSECURELOCK_XSCREENSAVER_PATH=$hacks \
    exec setsid ./saver_xscreensaver) </dev/null >"$PLX_SESSION_DIR/saver.out" 2>"$PLX_SESSION_DIR/saver.err" 9>&- &
  SAVER=$!
  plx_x11_own "$SAVER"
}
stop_saver() {
  kill -TERM -- "-$SAVER" 2>/dev/null || true
  plx_x11_wait "$SAVER" 5
}
plx_pid() { pgrep -f "^$hacks/plx --root" | head -n 1 || true; }
hack_running() { [[ -n $(plx_pid) ]]; }
argv_of() { tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null; }

lines=$(python3 "$(dirname "$0")/../../support/settingsPage.py" "$PAGE")
while IFS="|" read -r kind text colour; do
  start_saver "$text"
  check "$kind '$text': the module runs plx" plx_poll 10 hack_running
  pid=$(plx_pid)
  # shellcheck disable=SC2086  # the words as the settings tool writes them
  check_eq "$kind '$text': plx gets the words unchanged" "$(printf '%s\n' "$hacks/plx" --root $text)" "$(argv_of "${pid:-0}")"
  if [[ $kind == "every widget" ]]; then
    # Up to 500 large rings: a quarter of the window or more stays background.
    check "$kind: the window shows the background $colour" plx_poll 5 count_at_least 15000 "$colour" 0 0 400 300
    # The host's window is white until plx paints it: white then is the frame rate's text.
    check "$kind: and the frame rate" plx_poll 5 count_at_least 60 ffffff 0 200 320 300
    # A hack that fails is retried after 2 s with a message; this one runs on.
    check "$kind: it runs on" stays_alive "${pid:-0}" 3
  fi
  stop_saver
  check_eq "$kind: the module reports no failure" "" "$(grep -i 'fail' "$PLX_SESSION_DIR/saver.err" || true)"
done <<<"$lines"
echo quit >&7
finish

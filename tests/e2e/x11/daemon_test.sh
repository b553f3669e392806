#!/usr/bin/env bash
# plx under the real xscreensaver daemon, run as an unprivileged user (the daemon starts no
# hacks as root): activated, it runs plx as that user's hack and the screen shows the field;
# a click unblanks, the daemon ends plx, and no crash is logged. Skipped, with a message,
# where xscreensaver cannot run.
#   daemon_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
skip() { echo "SKIP: $*"; echo "daemon_test: skipped"; exit 77; }
command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
  skip "xscreensaver is not installed (scripts/install-deps.sh installs it)"
if [[ $(id -u) -eq 0 ]]; then
  id nobody >/dev/null 2>&1 && command -v runuser >/dev/null || skip "no user 'nobody' or no runuser to run the daemon unprivileged"
  as_user() { runuser -u nobody -- "$@"; }
  user=nobody
else
  as_user() { "$@"; }
  user=$(id -un)
fi
plx_x11_session_start 800x600x24
home=$PLX_SESSION_DIR/daemon-home
mkdir -p "$home/bin"
cp "$PLX" "$home/bin/plx"
chmod 755 "$home/bin/plx"
cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
lock: False
splash: False
dpmsEnabled: False
fade: False
unfade: False
timeout: 0:30:00
programs: "PLX" $home/bin/plx --root --background #00ff00 \\n
CONF
[[ $user == nobody ]] && chown -R nobody "$home"
daemon_env=(env -i "HOME=$home" "DISPLAY=$DISPLAY" PATH=/usr/bin:/bin)
as_user "${daemon_env[@]}" xscreensaver -no-splash -verbose </dev/null >"$PLX_SESSION_DIR/daemon.log" 2>&1 &
daemon=$!
plx_x11_own "$daemon"
stop_daemon() { as_user "${daemon_env[@]}" xscreensaver-command -exit >/dev/null 2>&1 || true; }
trap 'stop_daemon; plx_x11_session_stop' EXIT
daemon_up() { as_user "${daemon_env[@]}" xscreensaver-command -version >/dev/null 2>&1; }
plx_poll 20 daemon_up || skip "the xscreensaver daemon did not start here: $(tail -n 3 "$PLX_SESSION_DIR/daemon.log" | tr '\n' ' ')"

plx_pid() { pgrep -u "$user" -f "^$home/bin/plx --root" | head -n 1; }
hack_running() { [[ -n $(plx_pid) ]]; }
as_user "${daemon_env[@]}" xscreensaver-command -activate >/dev/null 2>&1
check "the daemon runs plx as $user's hack" plx_poll 20 hack_running
pid=$(plx_pid)
check_eq "plx runs as $user" "$user" "$(ps -o user= -p "${pid:-0}" | tr -d ' ')"
check "the screen shows the field" plx_poll 10 count_at_least 400000 00ff00
check "black balls are drawn" plx_poll 10 count_at_least 50 000000
# The daemon takes no notice of input for a moment after it blanks: click until it does.
click_ends_it() { xdotool mousemove 300 300 click 1; plx_wait_pid_exit "${pid:-0}" 0.5; }
check "a click ends plx" plx_poll 20 click_ends_it
check "the field is gone from the screen" plx_poll 10 count_at_most 1000 00ff00
grep -E 'plx|PLX' "$PLX_SESSION_DIR/daemon.log" | sed 's/^/daemon: /' | tail -n 8
check "no crash logged" bash -c "! grep -qiE 'crash|abnormal|core dump|X error' '$PLX_SESSION_DIR/daemon.log'"
finish

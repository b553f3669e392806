#!/usr/bin/env bash
# Self-test of the Wine + Xvfb harness (tests/e2e/lib: wine-env.sh, pixels.py, check.sh):
# builds a tiny Win32 probe (a red 200x100 popup at 0,0 titled "harness-probe"
# that ends on a double click), runs it in a session and checks window lookup,
# screenshots, pixel reads, mouse input, process waits, crash exit and cleanup.
# Prints one line per check and a PASS/FAIL line; exits 0 or 1.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${PLX_WINE_TEMPLATE:=$(cd "$here/../../.." && pwd)/build/wine-template}"
export PLX_WINE_TEMPLATE
# shellcheck source-path=SCRIPTDIR source=../../support/wine-env.sh
source "$here/../../support/wine-env.sh"
# shellcheck source=../../support/check.sh
source "$here/../../support/check.sh"

# shellcheck disable=SC2317  # called through check
not_alive() { ! _plx_pid_alive "$1"; }

outer_display=${DISPLAY:-}
outer_prefix=${WINEPREFIX:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-harness-selftest.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat >"$work/probe.cpp" <<'EOF'
// Harness probe: red 200x100 popup at (0,0); a double click ends it with
// status 0. With "crash" on the command line it dereferences null instead.
#include <windows.h>
#include <wchar.h>

static LRESULT CALLBACK ProbeProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT rc;
    GetClientRect(wnd, &rc);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &rc, red);
    DeleteObject(red);
    EndPaint(wnd, &ps);
    return 0;
  }
  case WM_LBUTTONDBLCLK:
    DestroyWindow(wnd);
    return 0;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR cmd, int) {
  if (cmd && wcsstr(cmd, L"crash")) {
    *(volatile int *)nullptr = 1;
  }
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"HarnessProbe";
  if (!RegisterClassW(&wc)) return 2;
  HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"harness-probe", WS_POPUP | WS_VISIBLE,
                             0, 0, 200, 100, nullptr, nullptr, inst, nullptr);
  if (!wnd) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
EOF

# The probe compiles while the session starts.
(
  x86_64-w64-mingw32-g++-posix -O1 -municode -mwindows -static -static-libgcc -static-libstdc++ \
    -o "$work/probe.exe" "$work/probe.cpp"
) </dev/null >"$work/cc.log" 2>&1 &
cc_pid=$!

# shellcheck disable=SC2119  # takes no arguments
if ! plx_session_start; then
  not_ok "plx_session_start"
  wait "$cc_pid"
  finish
fi
ok "plx_session_start (${PLX_SESSION_START_MS} ms, DISPLAY=$DISPLAY)"

if ! wait "$cc_pid"; then
  not_ok "build the probe: $(tr '\n' ' ' <"$work/cc.log")"
  finish
fi
ok "build the probe"

shots=$PLX_SESSION_DIR
check_eq "Xvfb screen is 1024x768" "1024x768" \
  "$(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) .*/\1/p')"

# No session helper may hold this script's stdout/stderr (under ctest that is a
# pipe, and ctest waits until every writer is gone).
held=
helpers=$(plx_session_pids)
for ours in /proc/$$/fd/1 /proc/$$/fd/2; do
  [[ $(readlink "$ours") == /dev/null ]] && continue
  id=$(stat -L -c '%d:%i' "$ours")
  for pid in $helpers; do
    if stat -L -c '%d:%i' /proc/"$pid"/fd/* 2>/dev/null | grep -qxF "$id"; then
      held+=" $pid"
    fi
  done
done
check_eq "no Wine helper keeps the test's stdout/stderr open" "" "$held"

plx_screenshot "$shots/before.png"
check_eq "no red on the screen before the probe runs" 0 "$(plx_pixels count "$shots/before.png" ff0000)"

plx_wine_bg "$shots/probe.log" "$work/probe.exe"
probe_pid=$PLX_PID
if ! wid=$(plx_wait_window_name '^harness-probe$' 15); then
  not_ok "probe window appears"
  finish
fi
ok "probe window appears"
check_eq "probe window geometry" "0 0 200 100" "$(plx_window_geometry "$wid")"

# The window can be mapped before it has painted.
probe_painted() { [[ $(plx_pixel 100 50) == ff0000 ]]; }
plx_poll 5 probe_painted || true

check_eq "plx_pixel inside the probe" ff0000 "$(plx_pixel 0 0)"
check_eq "plx_pixel at the probe's last pixel" ff0000 "$(plx_pixel 199 99)"
right=$(plx_pixel 200 99)
below=$(plx_pixel 199 100)
check "plx_pixel just right of and below the probe is not red ($right, $below)" \
  test "$right" != ff0000 -a "$below" != ff0000 -a -n "$right" -a -n "$below"

check "plx_pixel refuses a point outside the screen" eval '! plx_pixel 1024 0 2>/dev/null'

plx_screenshot "$shots/probe.png"
check_eq "screenshot: all 200x100 pixels of the probe are red" 20000 \
  "$(plx_pixels count "$shots/probe.png" ff0000 0 0 200 100)"
check_eq "screenshot: no red outside the probe" 20000 "$(plx_pixels count "$shots/probe.png" ff0000)"
check_eq "screenshot: bounding box of red" "0 0 200 100" "$(plx_pixels bbox "$shots/probe.png" ff0000)"
check_eq "screenshot agrees with plx_pixel right of the probe" "$right" \
  "$(plx_pixels at "$shots/probe.png" 200 99)"
check_eq "screenshot: most common colour in the probe box" "ff0000 20000" \
  "$(plx_pixels colors "$shots/probe.png" 0 0 200 100 --top 1)"
check_eq "screenshots before/with the probe differ exactly in its box" 20000 \
  "$(plx_pixels diff "$shots/before.png" "$shots/probe.png")"

check "plx_wait_pid_exit gives 1 while the probe still runs" \
  test "$(plx_wait_pid_exit "$probe_pid" 0.3; echo $?)" = 1

t_click=$(_plx_now_us)
xdotool mousemove 100 50 click --repeat 2 --delay 80 1
if plx_wait_pid_exit "$probe_pid" 3; then
  ok "probe ends after a double click ($((($(_plx_now_us) - t_click) / 1000)) ms)"
  wait "$probe_pid"
  check_eq "probe exit status" 0 "$?"
else
  not_ok "probe ends within 3 s of a double click"
  kill "$probe_pid" 2>/dev/null
fi
check "probe window is gone" plx_wait_window_gone '^harness-probe$' 3
sleep 0.2
plx_screenshot "$shots/after.png"
check_eq "screen after the probe equals the screen before it" 0 \
  "$(plx_pixels diff "$shots/before.png" "$shots/after.png")"

t_wait=$(_plx_now_us)
plx_wait_window_name 'no-such-window-3f9a' 0.5 >/dev/null
rc=$?
waited=$((($(_plx_now_us) - t_wait) / 1000))
check "plx_wait_window_name gives 1 for a missing window after ~0.5 s (rc $rc, $waited ms)" \
  test "$rc" = 1 -a "$waited" -ge 450 -a "$waited" -lt 3000

check "plx_poll runs its command once even with no time to wait" plx_poll 0 true
check "plx_poll gives 1 when its command never succeeds" test "$(plx_poll 0.2 false; echo $?)" = 1

# A crash must end the process with a failure status, not hang in a debugger.
plx_wine_bg "$shots/crash.log" "$work/probe.exe" crash
crash_pid=$PLX_PID
if plx_wait_pid_exit "$crash_pid" 15; then
  wait "$crash_pid"
  rc=$?
  check "a crashing program exits non-zero (status $rc)" test "$rc" -ne 0
else
  not_ok "a crashing program exits within 15 s"
  kill "$crash_pid" 2>/dev/null
fi

# Wine closes the virtual desktop 1 s after its last client ends; the session
# keeps it for its whole life.
sleep 1.3
check "the virtual desktop outlives the programs that used it" \
  eval "plx_wait_window_name --all 'Wine desktop\$' 0 >/dev/null"
check_eq "the desktop still shows what it showed before the probe" \
  "$(plx_pixels at "$shots/before.png" 500 500)" "$(plx_pixel 500 500)"

# The registry helper, and a session's writes: they stay in the session's prefix.
check "plx_reg writes a value" plx_reg add 'HKCU\Software\PLXHarness' /v probe /d session /f
check "plx_reg reads it back" eval "plx_reg query 'HKCU\Software\PLXHarness' /v probe | grep -q 'REG_SZ *session'"
check "plx_reg fails for a value that is not there" eval "! plx_reg query 'HKCU\Software\PLXHarness' /v none 2>/dev/null"
echo "the session's prefix comes from the template by: $PLX_PREFIX_SHARE_USED"
if [[ $(id -u) == 0 && -z ${PLX_PREFIX_SHARE:-} ]]; then
  check_eq "as root the session's prefix is an overlay over the template" overlay "$PLX_PREFIX_SHARE_USED"
fi

# Explicit stop: everything of the session must be gone; a second stop (the
# EXIT trap) must be harmless.
session_dir=$PLX_SESSION_DIR
xvfb_pid=$PLX_XVFB_PID
session_pids=$(plx_session_pids | tr '\n' ' ')
check "the session has Wine processes before the stop ($session_pids)" test -n "$session_pids"
plx_session_stop
check "plx_session_stop removes the session dir" test ! -e "$session_dir"
check "plx_session_stop ends the session's Xvfb" not_alive "$xvfb_pid"
left=
for pid in $session_pids; do
  _plx_pid_alive "$pid" && left+=" $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
done
check_eq "plx_session_stop ends all Wine processes of the session" "" "$left"
check_eq "plx_session_stop unsets PLX_SESSION_DIR" "" "${PLX_SESSION_DIR:-}"
check_eq "plx_session_stop restores DISPLAY" "$outer_display" "${DISPLAY:-}"
check_eq "plx_session_stop restores WINEPREFIX" "$outer_prefix" "${WINEPREFIX:-}"
check "plx_session_stop is safe to call again" plx_session_stop
tpl=$(realpath -m "$PLX_WINE_TEMPLATE")
check "the session's registry writes did not reach the template" eval "! grep -q PLXHarness '$tpl/user.reg'"
check "nothing of the session stays mounted" eval "! grep -qF '$session_dir' /proc/mounts"

finish

# Shared steps of the end-to-end tests. Source it with the Windows build folder as $1.
set -euo pipefail
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The same template as scripts/test.sh, also when a test runs alone.
: "${PLX_WINE_TEMPLATE:=$(cd "$E2E_LIB/../.." && pwd)/build/wine-template}"
export PLX_WINE_TEMPLATE
source "$E2E_LIB/wine-env.sh"
source "$E2E_LIB/check.sh"
# A step that fails outside a check ends the test (set -e): say which one.
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND (status $?)"' ERR
WIN_BUILD=$(realpath "${1:?usage: TEST WIN_BUILD_DIR}")
SCR=$WIN_BUILD/PLX.scr
HOST=$WIN_BUILD/plxhost.exe
# The same file as Wine names it.
winpath() { echo "Z:${1//\//\\}"; }

# The text stored under a settings value name, or nothing when there is none.
reg_value() {
  plx_reg query 'HKCU\Software\VESK\PLX' /v "$1" 2>/dev/null |
    awk -v n="$1" '$1 == n && $2 == "REG_SZ" { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
# Waits until the settings value NAME holds TEXT; says what it holds when the limit runs out.
_reg_is() { [[ $(reg_value "$1") == "$2" ]]; }
wait_reg() {  # NAME TEXT TIMEOUT
  plx_poll "$3" _reg_is "$1" "$2" && return 0
  echo "  $1 holds '$(reg_value "$1")', not '$2', after $3 s" >&2
  return 1
}
reg_set() { plx_reg add 'HKCU\Software\VESK\PLX' /v "$1" /d "$2" /f >/dev/null 2>&1; }

shot() { plx_screenshot "$PLX_SESSION_DIR/$1.png"; echo "$PLX_SESSION_DIR/$1.png"; }

pixel_is() { [[ $(plx_pixel "$1" "$2" 2>/dev/null || true) == "$3" ]]; }
# Waits until the pixel at (X, Y) has colour RRGGBB.
wait_pixel() { plx_poll "$4" pixel_is "$1" "$2" "$3"; }  # X Y RRGGBB TIMEOUT

alive() { ! plx_wait_pid_exit "$1" 0; }

# True when no NSIS uninstaller runs in the session: Uninstall.exe copies itself to the temp
# folder as Au_.exe, starts that copy and exits at once.
uninstaller_gone() {
  local pid
  for pid in $(plx_session_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qiE 'Au_\.exe|Uninstall\.exe' && return 1
  done
  return 0
}
wait_uninstaller_gone() { plx_poll 30 uninstaller_gone; }

# The path of the one installer the build made (build/dist/PLX-<version>-setup.exe).
setup_exe() {
  local setups
  setups=$(compgen -G "$WIN_BUILD/../dist/PLX-*-setup.exe") || setups=
  if [[ -z $setups || $setups == *$'\n'* ]]; then
    echo "expected one installer in $WIN_BUILD/../dist, found: ${setups:-none}" >&2
    return 1
  fi
  realpath "$setups"
}

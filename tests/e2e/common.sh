# Shared steps of the end-to-end tests. Source it with the Windows build folder as $1.
set -euo pipefail
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$E2E_DIR/../../scripts/wine-env.sh"
WIN_BUILD=$(realpath "${1:?usage: TEST WIN_BUILD_DIR}")
SCR=$WIN_BUILD/PLX.scr
HOST=$WIN_BUILD/plxhost.exe
# The same file as Wine names it.
winpath() { echo "Z:${1//\//\\}"; }

E2E_FAILS=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    E2E_FAILS=$((E2E_FAILS + 1))
  fi
}
finish() {
  if [[ $E2E_FAILS -eq 0 ]]; then echo "PASS"; exit 0; fi
  echo "FAILED: $E2E_FAILS check(s)"
  exit 1
}

# The text stored under a settings value name, or nothing when there is none.
reg_value() {
  plx_wine reg query 'HKCU\Software\VESK\PLX' /v "$1" 2>/dev/null |
    awk -v n="$1" '$1 == n && $2 == "REG_SZ" { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
reg_set() { plx_wine reg add 'HKCU\Software\VESK\PLX' /v "$1" /d "$2" /f >/dev/null 2>&1; }

shot() { plx_screenshot "$PLX_SESSION_DIR/$1.png"; echo "$PLX_SESSION_DIR/$1.png"; }

# Waits until the pixel at (X, Y) has colour RRGGBB.
wait_pixel() {  # X Y RRGGBB TIMEOUT
  local end=$((SECONDS + $4))
  while ((SECONDS <= end)); do
    [[ $(plx_pixel "$1" "$2" 2>/dev/null || true) == "$3" ]] && return 0
    sleep 0.2
  done
  return 1
}

alive() { ! plx_wait_pid_exit "$1" 0; }

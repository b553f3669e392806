# shellcheck shell=bash
# The one way every shell test checks and finishes. Source it, then:
#   check DESCRIPTION COMMAND...          passes when COMMAND succeeds
#   check_eq DESCRIPTION EXPECTED ACTUAL  passes when the two texts are equal
#   ok DESCRIPTION / not_ok DESCRIPTION   a result decided by the test itself
#   finish                                prints "NAME: N passed, N failed" and PASS or FAIL,
#                                         and exits 0 only when something passed and nothing failed

_CHECK_PASSED=0
_CHECK_FAILED=0
_CHECK_T0=${EPOCHREALTIME/[.,]/}

ok() {
  _CHECK_PASSED=$((_CHECK_PASSED + 1))
  echo "ok: $1"
}
not_ok() {
  _CHECK_FAILED=$((_CHECK_FAILED + 1))
  echo "FAIL: $1"
}
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else not_ok "$what"; fi
}
check_eq() {
  if [[ $2 == "$3" ]]; then ok "$1"; else not_ok "$1 (expected '$2', got '$3')"; fi
}
finish() {
  local name ms
  name=$(basename "$0" .sh)
  ms=$(((${EPOCHREALTIME/[.,]/} - _CHECK_T0) / 1000))
  echo "$name: $_CHECK_PASSED passed, $_CHECK_FAILED failed ($ms ms)"
  if ((_CHECK_FAILED == 0 && _CHECK_PASSED > 0)); then
    echo PASS
    exit 0
  fi
  echo FAIL
  exit 1
}

# shellcheck shell=bash
# The one way every shell test checks and finishes. Source it, then:
#   check DESCRIPTION COMMAND...          passes when COMMAND succeeds
#   check_eq DESCRIPTION EXPECTED ACTUAL  passes when the two texts are equal
#   ok DESCRIPTION / not_ok DESCRIPTION   a result decided by the test itself
#   check_rate DESCRIPTION RATE CONTROL LOW HIGH
#                                         a rate in LOW..HIGH a second; a RATE below LOW with a
#                                         CONTROL (tickControl.py, same run) below LOW too is a
#                                         starved machine: the figures, and exit 77 (skipped)
#                                         unless a check has failed already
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
check_rate() {
  local what=$1 rate=$2 control=$3 low=$4 high=$5
  echo "rate: $rate a second; control (a 10 ms sleeper, same run): $control a second"
  if awk -v r="$rate" -v l="$low" -v h="$high" 'BEGIN { exit !(r >= l && r <= h) }'; then
    ok "$what ($rate)"
  elif ((_CHECK_FAILED == 0)) && awk -v r="$rate" -v c="$control" -v l="$low" 'BEGIN { exit !(r < l && c < l) }'; then
    echo "SKIP: $what: the machine is starved (rate $rate, control $control, both below $low a second)"
    exit 77
  else
    not_ok "$what ($rate; control $control)"
  fi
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

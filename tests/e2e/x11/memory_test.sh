#!/usr/bin/env bash
# plx under an address-space limit (ulimit -v) on the densest field (32767 balls of size
# 32767): it never ends on a signal. With room for the field it runs on (the drawing and the
# collisions fall back to what needs less memory), in its window and with --root; with less,
# it ends with status 1 and the one line "plx: out of memory".
#   memory_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start 1024x768x24

# Runs plx under a limit of MB megabytes for TICKS ticks; PLX_STATUS and PLX_ERR as it ended.
limited() {
  local mb=$1 ticks=$2
  shift 2
  plx_x11_bg "$PLX_SESSION_DIR/limited" bash -c 'ulimit -c 0; ulimit -v "$1"; shift; exec "$@"' _ $((mb * 1024)) \
    "$PLX" --count 32767 --size 32767 --no-random-size --ticks "$ticks" "$@"
  plx_x11_wait "$PLX_PID" 240
  PLX_ERR=$(cat "$PLX_SESSION_DIR/limited.err")
}

for mb in 125 50; do
  for target in "" --root; do
    limited "$mb" 2 $target
    check_eq "$mb MB${target:+, $target}: two ticks, status 0" 0 "$PLX_STATUS"
    check_eq "$mb MB${target:+, $target}: nothing on stderr" "" "$PLX_ERR"
  done
done

# Down to where the program cannot even be loaded (status 127 from the loader): every run
# ends with 0 and nothing said, or 1 and the one line.
ended=0
for mb in 22 18 15 14 13 12 11 10 9 8; do
  limited "$mb" 1
  echo "$mb MB: status $PLX_STATUS${PLX_ERR:+, \"$PLX_ERR\"}"
  case $PLX_STATUS in
  0) check_eq "$mb MB: nothing on stderr" "" "$PLX_ERR" ;;
  1)
    check_eq "$mb MB: one line" "plx: out of memory" "$PLX_ERR"
    ended=$((ended + 1))
    ;;
  127) break ;;
  *) check "$mb MB: status 0 or 1, not $PLX_STATUS" false ;;
  esac
done
check "some limit ends it with the line" test "$ended" -ge 1
finish

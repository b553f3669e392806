#!/usr/bin/env bash
# plx's twips per pixel: 15 at the default 96 dpi, 10 with Xft.dpi 144, whatever Xvfb's
# millimetre size says; and its pool under taskset uses only the cores it may run on.
#   dpi_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
plx_x11_session_start 1024x768x24

# One still ball of radius 600 twips: 40 px at 96 dpi, 60 px at 144 dpi.
ring_width() {
  local f=$PLX_SESSION_DIR/ring.ppm x0 x1
  import -silent -window root -depth 8 "$f" </dev/null
  read -r x0 _ x1 _ < <(plx_pixels bbox "$f" 000000) || return 1
  echo $((x1 - x0))
}
width_is() { [[ $(ring_width) == "$1" ]]; }
for dpi in 96 144; do
  if [[ $dpi == 144 ]]; then echo 'Xft.dpi: 144' | xrdb -merge; fi
  plx_x11_bg "$PLX_SESSION_DIR/dpi$dpi" "$PLX" --root --count 1 --size 600 --speed 0 --no-random-size
  want=$((600 * 2 * dpi / 1440 + 1))  # both rims of the ring
  check "at $dpi dpi a 600-twip ball is $want px across" plx_poll 5 width_is "$want"
  echo "ring width at $dpi dpi: $(ring_width) px"
  kill -TERM "$PLX_PID"
  plx_x11_wait "$PLX_PID"
done

# A crowded field's pool under taskset -c 0,1 has two threads (the tick's own and one more),
# beside the loop's, which waits while the tick runs: at most three.
threads_of() { sed -n 's/^Threads:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null; }
pool_started() { [[ $(threads_of "$PLX_PID") -ge 2 ]]; }
plx_x11_bg "$PLX_SESSION_DIR/taskset" taskset -c 0,1 "$PLX" --root --count 5000 --no-random-size
check "5000 balls under taskset -c 0,1 start the pool" plx_poll 10 pool_started
sleep 0.5  # a few hundred ticks, for any late thread to show
n=$(threads_of "$PLX_PID")
echo "threads under taskset -c 0,1: $n"
check "and the pool uses at most the two allowed cores ($n threads with the loop's)" test "$n" -le 3
kill -TERM "$PLX_PID"
plx_x11_wait "$PLX_PID"
finish

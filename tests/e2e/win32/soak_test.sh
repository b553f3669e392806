#!/usr/bin/env bash
# Soak: the full-screen field for PLX_SOAK_SECONDS (default 60; 600 for ten minutes) under
# random left drags, right drags, right double-clicks and mouse moves. Fails if the process
# dies, if its resident memory grows by more than 1 MB after the first ten seconds, or if
# the field stops moving. PLX_SOAK_SEED repeats a run's gestures.
source "$(dirname "$0")/../../support/common.sh"
secs=${PLX_SOAK_SECONDS:-60}
seed=${PLX_SOAK_SEED:-$(( $(date +%s) % 32768 ))}
[[ $secs =~ ^[0-9]+$ ]] && ((secs >= 20)) || { echo "PLX_SOAK_SECONDS must be 20 or more"; exit 2; }
echo "soak: $secs s, seed $seed"
RANDOM=$seed
plx_session_start
W=1024 H=768
plx_wine_bg "$PLX_SESSION_DIR/scr.log" "$SCR" /s
pid=$PLX_PID
check "the field is painted" wait_pixel 3 3 0000ff 20
echo "process $pid: $(cat "/proc/$pid/comm" 2>/dev/null)"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
# Pointer positions keep off the edges so that drags stay on the screen.
rx() { between 20 $((W - 20)); }
ry() { between 20 $((H - 20)); }
cx() { local v=$1; ((v < 0)) && v=0; ((v >= W)) && v=$((W - 1)); echo "$v"; }
cy() { local v=$1; ((v < 0)) && v=0; ((v >= H)) && v=$((H - 1)); echo "$v"; }
lastLeftX=-100 lastLeftY=-100

# A left press never lands near the previous one, so two drags never make a double-click
# (which would end the program). Rectangles stay small so that balls are left to move.
left_drag() {
  local x y dx dy
  while :; do
    x=$(rx) y=$(ry)
    (((x - lastLeftX) ** 2 + (y - lastLeftY) ** 2 > 400)) && break
  done
  lastLeftX=$x lastLeftY=$y
  dx=$(between -120 120) dy=$(between -120 120)
  xdotool mousemove "$x" "$y" mousedown 1
  sleep 0.05
  xdotool mousemove "$(cx $((x + dx / 2)))" "$(cy $((y + dy / 2)))"
  sleep 0.05
  xdotool mousemove "$(cx $((x + dx)))" "$(cy $((y + dy)))" mouseup 1
}
# Held for a few pulses; released 30 to 200 pixels away, so the new ball flies off.
right_drag() {
  local x y dx dy
  x=$(rx) y=$(ry)
  dx=$(between 30 200) dy=$(between -100 100)
  ((RANDOM % 2)) && dx=$((-dx))
  xdotool mousemove "$x" "$y" mousedown 3
  sleep "0.$(between 1 6)"
  xdotool mousemove "$(cx $((x + dx / 2)))" "$(cy $((y + dy / 2)))"
  sleep 0.1
  xdotool mousemove "$(cx $((x + dx)))" "$(cy $((y + dy)))" mouseup 3
}
right_double_click() {
  xdotool mousemove "$(rx)" "$(ry)" click --repeat 2 --delay 80 3
}
moves() {
  local k
  for ((k = 0; k < 5; k++)); do
    xdotool mousemove "$(rx)" "$(ry)"
    sleep 0.02
  done
}

start=$SECONDS
baseline= last= peak=0 gestures=0 stills=0 samples=0
died=0
while ((SECONDS - start < secs)); do
  case $((RANDOM % 4)) in
    0) left_drag ;;
    1) right_drag ;;
    2) right_double_click ;;
    3) moves ;;
  esac
  gestures=$((gestures + 1))
  sleep 0.1
  if ! alive "$pid"; then died=1; break; fi
  # Every ten seconds: the memory, and whether the field still moves.
  if ((SECONDS - start >= 10 * (samples + 1))); then
    samples=$((samples + 1))
    last=$(rss_kb)
    [[ -n $baseline ]] || baseline=$last
    ((last > peak)) && peak=$last
    a=$(shot "a$samples")
    sleep 0.3
    b=$(shot "b$samples")
    changed=$(plx_pixels diff "$a" "$b")
    rm -f "$a" "$b"
    echo "t=$((SECONDS - start)) s: VmRSS $last kB, $changed pixels changed in 0.3 s, $gestures gestures"
    ((changed > 0)) || stills=$((stills + 1))
  fi
done
check "the saver is still running after $secs s and $gestures gestures" test "$died" -eq 0
if ((died == 0)); then
  last=$(rss_kb)
  ((last > peak)) && peak=$last
  echo "memory: VmRSS at 10 s $baseline kB, at the end $last kB, peak $peak kB, growth $((last - baseline)) kB"
  check "memory grows by at most 1 MB after the first ten seconds" test $((last - baseline)) -le 1024
  check "the field keeps moving (every sample changed)" test "$stills" -eq 0 -a "$samples" -ge 1
fi
finish

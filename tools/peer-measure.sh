#!/usr/bin/env bash
# CPU per frame against xscreensaver's fluidballs, the closest peer: the program's CPU plus the X
# server's, on one private 1920 x 1080 x 24 Xvfb, the same number of balls of the same radius,
# both on the root window. CPU comes from the scheduler's own count (/proc/PID/task/*/schedstat,
# to the nanosecond; plx's through perf stat's task-clock), not from clock-tick samples, which
# overcharge a process that wakes on a 10 ms timer. plx runs --ticks N; fluidballs runs for the
# same time and its frames are counted as its 10 ms sleeps (pselect6, under strace with a seccomp
# filter, so only those calls stop it). Runs alternate, ROUNDS times (PLX_PEER_ROUNDS, default
# 3); the medians are printed last.
#   bash tools/peer-measure.sh [PLX [BASE_PLX]]          (default build/native/plx)
# PLX_PEER_FIELDS: "COUNT:RADIUS_PX ..." (default "300:27 3000:12": fluidballs keeps at most as
# many balls as fill three quarters of the window, so 3000 balls fit it at a radius of 12 px,
# not at 27); PLX_PEER_TICKS (default 500). fluidballs runs with --no-random --gravity 0 --wind 0
# --elasticity 1 --no-shake, so that its balls keep moving as plx's do; the balls it keeps are
# printed with its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
PLX=$(realpath "${1:-build/native/plx}")
BASE=${2:+$(realpath "$2")}
PEER=${PLX_PEER:-/usr/libexec/xscreensaver/fluidballs}
ROUNDS=${PLX_PEER_ROUNDS:-3}
TICKS=${PLX_PEER_TICKS:-500}
FIELDS=${PLX_PEER_FIELDS:-300:27 3000:12}
[[ -x $PEER ]] || { echo "no $PEER (Debian package xscreensaver-data-extra)"; exit 77; }
command -v strace >/dev/null || { echo "no strace"; exit 77; }
command -v perf >/dev/null || { echo "no perf (Debian package linux-perf)"; exit 77; }

dir=$(mktemp -d)
xpid=
cleanup() { [[ -n $xpid ]] && kill "$xpid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.05; done
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
cpu_ns() {  # PID: the CPU time of its threads so far, in ns
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
now_ns() { date +%s%N; }

# Prints "frames cpu_s xcpu_s wall_s".
run_plx() {  # PLX COUNT RADIUS
  local twips=$(($3 * 15)) x0 x1 t0 t1 ms
  x0=$(cpu_ns "$xpid"); t0=$(now_ns)
  ms=$(perf stat -x, -e task-clock "$1" --root --count "$2" --size "$twips" --no-random-size --ticks "$TICKS" 2>&1 >/dev/null |
    awk -F, '$3 ~ /task-clock/ { print $1 }')
  t1=$(now_ns); x1=$(cpu_ns "$xpid")
  awk -v f="$TICKS" -v ms="$ms" -v x=$((x1 - x0)) -v w=$((t1 - t0)) \
    'BEGIN { printf "%d %.4f %.4f %.3f\n", f, ms / 1000, x / 1e9, w / 1e9 }'
}
run_peer() {  # COUNT RADIUS SECONDS
  local x0 x1 t0 t1 c pid trace=$dir/peer.trace
  x0=$(cpu_ns "$xpid"); t0=$(now_ns)
  strace -qq --seccomp-bpf -f -e trace=pselect6 -o "$trace" \
    "$PEER" --root --count "$1" --size $(($2 * 2)) --no-random --gravity 0 --wind 0 --elasticity 1 --no-shake &
  local spid=$!
  for _ in $(seq 100); do pid=$(pgrep -P "$spid" || true); [[ -n $pid ]] && break; sleep 0.02; done
  sleep "$3"
  c=$(cpu_ns "$pid")
  kill "$pid"; wait "$spid" 2>/dev/null || true
  t1=$(now_ns); x1=$(cpu_ns "$xpid")
  local frames; frames=$(grep -c 'pselect6(0, NULL, NULL, NULL, {tv_sec=0' "$trace" || true)
  awk -v f="$frames" -v c="$c" -v x=$((x1 - x0)) -v w=$((t1 - t0)) \
    'BEGIN { printf "%d %.4f %.4f %.3f\n", f, c / 1e9, x / 1e9, w / 1e9 }'
}
# The balls fluidballs keeps of COUNT at RADIUS px on the screen (it fills at most 3/4 of it).
peer_balls() {
  awk -v n="$1" -v r="$2" 'BEGIN { a = 3.14159265358979 * r * r; if (n * a > 0.75 * 1920 * 1080) n = int(0.75 * 1920 * 1080 / a); print n }'
}
say() {  # NAME FRAMES CPU XCPU WALL
  awk -v n="$1" -v f="$2" -v c="$3" -v x="$4" -v w="$5" 'BEGIN {
    printf "%s: frames=%d fps=%.1f program_ms_per_frame=%.3f xserver_ms_per_frame=%.3f total_ms_per_frame=%.3f\n",
      n, f, f / w, c * 1000 / f, x * 1000 / f, (c + x) * 1000 / f }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); screen 1920x1080x24; plx --ticks $TICKS"
declare -A totals
for field in $FIELDS; do
  count=${field%%:*} radius=${field#*:}
  for ((r = 1; r <= ROUNDS; r++)); do
    for who in plx ${BASE:+base} peer; do
      case $who in
        plx) read -r f c x w < <(run_plx "$PLX" "$count" "$radius") ;;
        base) read -r f c x w < <(run_plx "$BASE" "$count" "$radius") ;;
        peer) read -r f c x w < <(run_peer "$count" "$radius" "$(awk -v t="$TICKS" 'BEGIN { print t / 100 }')") ;;
      esac
      say "$count balls r=${radius}px $who round $r$([[ $who == peer ]] && echo " (keeps $(peer_balls "$count" "$radius"))")" \
        "$f" "$c" "$x" "$w"
      totals[$count:$radius:$who]+="$(awk -v f="$f" -v c="$c" -v x="$x" 'BEGIN { printf "%.4f", (c + x) * 1000 / f }') "
    done
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for field in $FIELDS; do
  count=${field%%:*} radius=${field#*:}
  line="median total_ms_per_frame (program + X server), $count balls r=${radius}px:"
  for who in plx ${BASE:+base} peer; do line+=" $who=$(echo "${totals[$count:$radius:$who]}" | median)"; done
  echo "$line"
done

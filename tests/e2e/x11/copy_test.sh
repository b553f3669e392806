#!/usr/bin/env bash
# The copy to the window, every way plx has of it: through shared memory (MIT-SHM), plainly
# (PLX_X11_SHM=0), on a server without the extension, and on a server that cannot attach the
# segment (it runs as another user: BadAccess). Each way: one moving ball leaves exactly one
# ring on the screen when it ends (no trail, nothing missing), and 20 balls (a box each a
# frame) and 150 balls (boxes of the tile map, over a hundred a frame) move in every quarter of
# the screen, leave no trails, and end without a word on stderr.
#   copy_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
W=1280 H=960
plx_x11_session_start ${W}x${H}x24
blue=0000ff

# The pixels of one ring of radius R px as the program draws it (pen of 4 inside the radius).
ring_pixels() {
  awk -v o="$1" 'function isqrt(v) { return v < 0 ? -1 : int(sqrt(v) + 1e-9) }
    BEGIN { i = o - 4; n = 0
      for (dy = -o; dy <= o; dy++) {
        d = dy * dy; n += 2 * isqrt(o * o + o - d) + 1
        if (i >= 0 && i * i + i >= d) n -= 2 * isqrt(i * i + i - d) + 1
      }
      print n }'
}
ring=$(ring_pixels 10)
shot() { import -silent -window root -depth 8 "$1" </dev/null; }
not_blue() { echo $((W * H - $(plx_pixels count "$1" "$blue"))); }

# A server of the case's own on the session's screen: DISPLAY set to it, its pid in xpid.
own_server() {  # NAME [RUN_AS_USER] [XVFB ARGS...]
  local user=$2 f=$PLX_SESSION_DIR/$1.display
  shift 2
  : >"$f"
  ${user:+setpriv --reuid="$user" --regid=nogroup --clear-groups} \
    Xvfb -displayfd 3 -screen 0 ${W}x${H}x24 -nolisten tcp -noreset "$@" 3>"$f" </dev/null >"$f.log" 2>&1 9>&- &
  xpid=$!
  plx_x11_own "$xpid"
  plx_poll 10 grep -q '^[0-9]' "$f"
  DISPLAY=:$(<"$f")
  export DISPLAY
}
moved() { shot "$PLX_SESSION_DIR/b.ppm"; (($(plx_pixels diff "$PLX_SESSION_DIR/a.ppm" "$PLX_SESSION_DIR/b.ppm") > 0)); }

session_display=$DISPLAY
for way in shm plain no-extension cannot-attach; do
  env=()
  case $way in
    shm) export DISPLAY=$session_display ;;
    plain) export DISPLAY=$session_display; env=(PLX_X11_SHM=0) ;;
    no-extension) own_server "$way" "" -extension MIT-SHM ;;
    cannot-attach)
      # A server of another user needs root to start; elsewhere this way is left out.
      if ((EUID != 0)) || ! id nobody >/dev/null 2>&1; then
        echo "skipped: $way (a server as another user needs root)"
        continue
      fi
      own_server "$way" nobody
      ;;
  esac
  # One ball, fast, to its end: one whole ring left (or less where it ends at an edge).
  env "${env[@]}" "$PLX" --root --background "#$blue" --count 1 --size 150 --no-random-size --speed 60 --ticks 150 \
    2>"$PLX_SESSION_DIR/one.err"
  shot "$PLX_SESSION_DIR/one.ppm"
  n=$(not_blue "$PLX_SESSION_DIR/one.ppm")
  read -r x0 y0 x1 y1 < <(plx_pixels bbox "$PLX_SESSION_DIR/one.ppm" 000000)
  if ((x0 > 0 && y0 > 0 && x1 < W && y1 < H)); then
    check_eq "$way: one ball leaves one ring of $ring pixels" "$ring" "$n"
  else
    check "$way: one ball at an edge leaves at most one ring ($n of $ring)" test "$n" -le "$ring" -a "$n" -gt 0
  fi
  check_eq "$way: nothing on stderr (one ball)" "" "$(cat "$PLX_SESSION_DIR/one.err")"

  for count in 20 150; do
    # Two looks while they move, then the end.
    plx_x11_bg "$PLX_SESSION_DIR/many" env "${env[@]}" "$PLX" --root --background "#$blue" --count "$count" \
      --size 150 --no-random-size --speed 60
    plx_poll 5 count_at_least $((count * ring / 2)) 000000
    shot "$PLX_SESSION_DIR/a.ppm"
    check "$way: $count balls move on the screen" plx_poll 5 moved
    n=$(not_blue "$PLX_SESSION_DIR/b.ppm") most=$((count * ring * 21 / 20))
    check "$way: $count balls leave no trails ($n pixels, at most $most: $count rings and a look mid-frame)" \
      test "$n" -le "$most" -a "$n" -ge $((count * ring / 2))
    if ((count == 150)); then
      # Every quarter of the screen has balls, and each shows them moving: no part left out.
      for q in "0 0 $((W / 2)) $((H / 2))" "$((W / 2)) 0 $W $((H / 2))" "0 $((H / 2)) $((W / 2)) $H" "$((W / 2)) $((H / 2)) $W $H"; do
        # shellcheck disable=SC2086
        check "$way: 150 balls move in the quarter $q" plx_pixels diff "$PLX_SESSION_DIR/a.ppm" "$PLX_SESSION_DIR/b.ppm" $q --min 1
      done
    fi
    kill -TERM "$PLX_PID"
    plx_x11_wait "$PLX_PID"
    check_eq "$way: nothing on stderr ($count balls)" "" "$(cat "$PLX_SESSION_DIR/many.err")"
  done
  [[ $way == no-extension || $way == cannot-attach ]] && kill "$xpid"
done
finish

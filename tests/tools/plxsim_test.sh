#!/usr/bin/env bash
# plxsim, the headless field runner: text round trip, ticks, random fields, bad input.
set -uo pipefail
SIM=${1:?usage: plxsim_test.sh PLXSIM}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/../support/check.sh"

# Floats print with %.9g and read back to the same bits.
printf '# a comment\n\nfield 1000.5 800\nball 0.1 -0.2 0.3 1e-3 100 4.6415889 255\n' >"$tmp/f.txt"
"$SIM" --ticks 0 <"$tmp/f.txt" >"$tmp/a.txt"
"$SIM" --ticks 0 <"$tmp/a.txt" >"$tmp/b.txt"
check "printed fields read back unchanged" cmp -s "$tmp/a.txt" "$tmp/b.txt"
check "floats are printed with 9 significant digits" grep -qx 'ball 0.100000001 -0.200000003 0.300000012 0.00100000005 100 4.64158869 255' "$tmp/a.txt"

# Two equal balls head on: one tick moves them, then they swap velocities.
printf 'field 1000 800\nball 0 0 10 0 100 1 0\nball 150 0 -10 0 100 1 0\n' | "$SIM" --ticks 1 >"$tmp/c.txt"
check "one tick moves, then collides" diff <(printf 'field 1000 800\nball 10 0 -10 0 100 1 0\nball 140 0 10 0 100 1 0\n') "$tmp/c.txt"

# Without a field line the field is 1920 x 1080 pixels at 15 twips per pixel.
printf 'ball 895 0 10 0 100 1 0\n' | "$SIM" --ticks 1 >"$tmp/d.txt"
check "the default field" diff <(printf 'field 14400 8100\nball 905 0 10 0 100 1 0\n') "$tmp/d.txt"

# Random fields are placed as the screen places them, reproducibly for a seed.
"$SIM" --random 50 --size 400 --speed 15 --seed 7 --width-px 1024 --height-px 768 >"$tmp/r1.txt"
"$SIM" --random 50 --size 400 --speed 15 --seed 7 --width-px 1024 --height-px 768 >"$tmp/r2.txt"
"$SIM" --random 50 --size 400 --speed 15 --seed 8 --width-px 1024 --height-px 768 >"$tmp/r3.txt"
check "the same seed gives the same field" cmp -s "$tmp/r1.txt" "$tmp/r2.txt"
check "another seed gives another field" bash -c "! cmp -s '$tmp/r1.txt' '$tmp/r3.txt'"
check "50 balls in a 1024 x 768 field" test "$(grep -c '^ball ' "$tmp/r1.txt")" -eq 50 -a "$(head -n1 "$tmp/r1.txt")" = "field 7680 5760"
check "centres, speeds and sizes within their bounds" awk '
  /^ball/ { if ($2 < -7280 || $2 >= 7280 || $3 < -5360 || $3 >= 5360 || $4 < -15 || $4 >= 15 ||
                $5 < -15 || $5 >= 15 || $6 != 400 || $8 != 0) bad = 1 }
  END { exit bad }' "$tmp/r1.txt"
"$SIM" --random 30 --size 400 --speed 15 --seed 1 --random-size --ticks 100 >"$tmp/r4.txt"
check "random sizes stay below the size" awk '/^ball/ { if ($6 < 0 || $6 >= 400) bad = 1 } END { exit bad }' "$tmp/r4.txt"

# Bad input: a message naming the line, status 2, nothing on standard output.
bad() {  # DESCRIPTION INPUT EXPECTED-IN-MESSAGE
  local status
  printf "$2" | "$SIM" --ticks 1 >"$tmp/out.txt" 2>"$tmp/err.txt"
  status=$?
  check "$1: status 2" test "$status" -eq 2
  check "$1: nothing on standard output" test ! -s "$tmp/out.txt"
  check "$1: the message names it" grep -q "$3" "$tmp/err.txt"
}
bad "a short ball line" 'field 1 1\nball 1 2 3\n' 'line 2'
bad "a non-number" 'ball 1 2 x 4 5 6 7\n' "line 1: 'x'"
bad "an infinite value" 'ball 1 2 inf 4 5 6 7\n' 'line 1'
bad "a fractional colour" 'ball 1 2 3 4 5 6 7.5\n' 'line 1'
bad "an unknown line" 'balls 1\n' 'line 1'
bad "a NaN" 'field 1000 800\nball 1 2 nan 4 5 6 7\n' "line 2: 'nan'"
bad "a negative NaN" 'ball 1 2 3 4 -nan 6 7\n' "line 1: '-nan'"
bad "an infinite half-width" 'field inf 800\n' 'line 1'
bad "a negative radius" 'field 1000 800\n# c\nball 1 2 3 4 -5 6 7\n' "line 3: negative radius"
bad "a negative mass" 'ball 0 0 1 0 100 1 0\nball 1 2 3 4 5 -6 7\n' "line 2: negative mass"
# Finite but extreme: the collision overflows single precision; refused, not printed as nan.
bad "a field that overflows" 'field 3e38 3e38\nball 0 0 3e38 3e38 1e30 1 0\nball 1e30 0 -3e38 -3e38 1e30 1 0\n' 'ball 1 is no longer finite after tick 1'
bad "a late field line" 'ball 1 2 3 4 5 6 7\nfield 1 1\n' 'line 2'
awk 'BEGIN { for (i = 0; i < 32768; i++) print "ball 0 0 0 0 1 1 0" }' >"$tmp/many.txt"
"$SIM" --ticks 0 <"$tmp/many.txt" >"$tmp/out.txt" 2>"$tmp/err.txt"
check "more than 32767 balls is refused" test $? -eq 2 -a ! -s "$tmp/out.txt"
check "naming line 32768" grep -q 'line 32768' "$tmp/err.txt"
"$SIM" --ticks >"$tmp/out.txt" 2>"$tmp/err.txt"
check "a missing option value: status 2" test $? -eq 2

finish

#!/usr/bin/env bash
# The settings page that xscreensaver's settings tool builds PLX's dialog from (plx.xml): every
# option's command line, made from the page as the tool makes it, comes through `sh -c` (as
# xsecurelock and the daemon run it) word for word, and plx runs it as a hack with status 0 and
# nothing on stderr; every background on the page shows the black rings; and the page has
# what the other hacks' pages have: "Show frame rate", a count from one, an author line.
#   settingsPage_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
PLX=$(realpath "$1")
HOSTPROG=$(realpath "$2")
PAGE=$(cd "$(dirname "$0")/../../.." && pwd)/packaging/linux/plx.xml
plx_x11_session_start 1024x768x24

check "the page is well-formed XML" xmllint --noout "$PAGE"

# One line per option the page offers: KIND|TEXT|COLOUR (see settingsPage.py).
lines=$(python3 "$(dirname "$0")/../../support/settingsPage.py" "$PAGE")
check "the page offers options" test "$(wc -l <<<"$lines")" -ge 10

# The hack's window of a stand-in host, 400x300 at the top left.
plx_x11_host "$HOSTPROG" 400 300
export XSCREENSAVER_WINDOW=$HACK

while IFS="|" read -r kind text colour; do
  command=$(sed -n 's/.*<command arg="\([^"]*\)".*/\1/p' "$PAGE")
  line="$command $text"
  # shellcheck disable=SC2086  # the words as the tool writes them, split on blanks
  check_eq "$kind '$text': sh -c passes the words unchanged" "$(printf '%s\n' $line)" "$(sh -c "printf '%s\n' $line")"
  if [[ -n $colour ]]; then
    plx_x11_bg "$PLX_SESSION_DIR/run" sh -c "exec '$PLX' $line --count 30 --no-random-size"
    check "$kind: the window shows the background $colour" plx_poll 5 count_at_least 90000 "$colour" 0 0 400 300
    check "$kind: and the black rings on it" plx_poll 5 count_at_least 1000 000000 0 0 400 300
    kill -TERM "$PLX_PID" 2>/dev/null || true
    plx_x11_wait "$PLX_PID" 5
    check_eq "$kind: nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/run.err")"
  fi
  sh -c "exec '$PLX' $line --ticks 20" </dev/null >/dev/null 2>"$PLX_SESSION_DIR/ticks.err" && rc=0 || rc=$?
  check_eq "$kind '$text': plx runs it (status)" 0 "$rc"
  check_eq "$kind '$text': nothing on stderr" "" "$(cat "$PLX_SESSION_DIR/ticks.err")"
done <<<"$lines"

# Rings show on a background whose contrast with black is at least 3:1 (as for any graphic).
contrast_ok() {
  python3 - "$1" <<'EOF'
import sys
c = sys.argv[1]
def lin(v):
    v /= 255
    return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
lum = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)
sys.exit(0 if (lum + 0.05) / 0.05 >= 3 else 1)
EOF
}
while IFS="|" read -r kind text colour; do
  [[ -n $text && -n $colour ]] || continue  # the default blue is the program's own default
  check "$kind ($colour): black rings stand out (contrast 3:1 or more)" contrast_ok "$colour"
done <<<"$lines"

# What the other installed hacks' pages have.
check "\"Show frame rate\" as the other hacks have it" \
  grep -q '<boolean id="showfps" _label="Show frame rate" arg-set="--fps"/>' "$PAGE"
count_low=$(xmllint --xpath 'string(//number[@id="count"]/@low)' "$PAGE")
check "the count starts at one" test "$count_low" -ge 1
check "no units the user does not know" bash -c "! grep -qiE 'twip' '$PAGE'"
check "an author and year line" grep -qE '^Written by [^;]+; [0-9]{4}\.$' "$PAGE"
check "no colour value with '#'" bash -c "! grep -q 'arg-set=\"[^\"]*#' '$PAGE'"
if [[ -d /usr/share/xscreensaver/config ]]; then
  # Every element PLX's page uses is used by the installed pages too.
  for tag in $(xmllint --xpath '//*' "$PAGE" 2>/dev/null | grep -o '<[a-z_-]*' | sort -u | tr -d '<'); do
    check "<$tag> is used by other hacks' pages" grep -qlr "<${tag}[ >/]" /usr/share/xscreensaver/config --exclude=plx.xml
  done
fi
echo quit >&7
finish

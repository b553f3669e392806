#!/usr/bin/env bash
# Installing the Debian package into this machine and removing it again: the installed program
# runs as a hack and is on the PATH of games, the settings tool previews it from the installed
# page, and removing it leaves none of its files and no package state. Needs root (labelled
# root: `ctest -LE root` leaves it out); skipped where a plx package is installed already, which
# it leaves alone.
#   package_install_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
DIST=$(realpath -m "$3")
debs=$(compgen -G "$DIST/plx_*_amd64.deb") || debs=
if [[ -z $debs || $debs == *$'\n'* ]]; then
  echo "FAIL: expected one plx_<version>_amd64.deb in $DIST, found: ${debs:-none}"
  exit 1
fi
deb=$debs
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: dpkg -i and -r need root"
  exit 77
fi
if dpkg-query -W -f='${Status}' plx 2>/dev/null | grep -q 'installed'; then
  echo "SKIP: a plx package is installed on this machine; it is left alone"
  exit 77
fi
plx_x11_session_start 640x480x24
work=$PLX_SESSION_DIR/deb
mkdir -p "$work"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
dpkg_try() { dpkg "$@" >>"$work/dpkg.log" 2>&1; }
check "dpkg -i installs it" plx_poll 120 dpkg_try -i "$deb"
check "the installed program runs as a hack" /usr/libexec/xscreensaver/plx --root --ticks 20
check "and is on the PATH of games" test -x /usr/games/plx
# The settings tool reads the installed page without a complaint and previews PLX with it
# (run as nobody: it will not run as root).
if command -v xscreensaver-settings >/dev/null && id nobody >/dev/null 2>&1; then
  tool_home=$work/tool-home
  mkdir -p "$tool_home"
  printf 'mode:\tone\nselected:\t0\nsplash:\tFalse\nprograms:\t"PLX" plx --root --fps \\n\n' >"$tool_home/.xscreensaver"
  chown -R nobody "$tool_home"
  runuser -u nobody -- env -i "HOME=$tool_home" "DISPLAY=$DISPLAY" PATH=/usr/bin:/bin xscreensaver-settings \
    </dev/null >"$work/tool.log" 2>&1 9>&- &
  tool=$!
  plx_x11_own "$tool"
  preview() { pgrep -u nobody -f '^plx --root --fps --window-id 0x' >/dev/null; }
  check "the settings tool previews PLX with the page's options" plx_poll 30 preview
  # The tool runs under runuser, the preview under the tool.
  tool_tree() { local p=$1 c; for c in $(pgrep -P "$p" || true); do tool_tree "$c"; done; echo "$p"; }
  for pid in $(tool_tree "$tool"); do kill -TERM "$pid" 2>/dev/null || true; done
  plx_x11_wait "$tool" 10
  sed 's/^/settings tool: /' "$work/tool.log" | grep -i 'plx' || true
  check "the settings tool has nothing to say about the page" bash -c "! grep -qi 'plx' '$work/tool.log'"
fi
check "dpkg -r removes it" plx_poll 120 dpkg_try -r plx
left=
while read -r f; do
  [[ $f == / || $f == */ ]] && continue
  [[ -e $f || -L $f ]] && left+=" $f"
done <"$work/files"
check_eq "nothing of it is left" "" "$left"
check "no package state is left" bash -c "! dpkg-query -W plx 2>/dev/null | grep -q ."
finish

#!/usr/bin/env bash
# The Debian package: lintian reports no error or warning, the files are where xscreensaver,
# man, the menu and the icon theme look, its dialog and menu entry are valid, and installing
# then removing it leaves nothing behind.
#   package_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/x11-session.sh"
DIST=$(realpath -m "$3")
debs=$(compgen -G "$DIST/plx_*_amd64.deb") || debs=
if [[ -z $debs || $debs == *$'\n'* ]]; then
  echo "FAIL: expected one plx_<version>_amd64.deb in $DIST, found: ${debs:-none}"
  exit 1
fi
deb=$debs
plx_x11_session_start 640x480x24
work=$PLX_SESSION_DIR/deb
mkdir -p "$work"

lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 && rc=0 || rc=$?
sed 's/^/lintian: /' "$work/lintian.log" | grep -v 'root privileges' || true
check_eq "lintian: no error or warning" 0 "$rc"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/libexec/xscreensaver/plx /usr/share/xscreensaver/config/plx.xml /usr/share/man/man6/plx.6x.gz \
  /usr/share/applications/plx.desktop /usr/share/doc/plx/copyright /usr/share/doc/plx/changelog.gz \
  /usr/share/icons/hicolor/48x48/apps/plx.png /usr/share/icons/hicolor/256x256/apps/plx.png; do
  check "the package holds $f" grep -qx "$f" "$work/files"
done
check "nothing outside /usr" bash -c "! grep -v '^/usr' '$work/files' | grep -v '^/$'"
dpkg-deb -f "$deb" Depends >"$work/depends"
check "Depends from shlibdeps names libx11-6 and libc6" grep -q 'libc6.*libx11-6\|libx11-6.*libc6' "$work/depends"
check_eq "Recommends xscreensaver" xscreensaver "$(dpkg-deb -f "$deb" Recommends)"
check_eq "Section games" games "$(dpkg-deb -f "$deb" Section)"

dpkg-deb -x "$deb" "$work/root"
check "the menu entry is valid" desktop-file-validate "$work/root/usr/share/applications/plx.desktop"
check "the settings tool's dialog is well-formed XML" xmllint --noout "$work/root/usr/share/xscreensaver/config/plx.xml"
check_eq "the dialog is named as the command" plx \
  "$(xmllint --xpath 'string(/screensaver/@name)' "$work/root/usr/share/xscreensaver/config/plx.xml")"
check_eq "the dialog has the five widgets" 5 \
  "$(xmllint --xpath 'count(/screensaver/number|/screensaver/select|/screensaver/boolean)' "$work/root/usr/share/xscreensaver/config/plx.xml")"
for arg in --count --size --speed --background --no-random-size; do
  check "the dialog passes $arg" grep -q -- "$arg" "$work/root/usr/share/xscreensaver/config/plx.xml"
done
check "the man page gives the line for ~/.xscreensaver" \
  bash -c "zcat '$work/root/usr/share/man/man6/plx.6x.gz' | man -l - 2>/dev/null | grep -F '\"PLX\"  plx --root \\n\\'"

# Installing and removing: only as root, and only where no plx package is installed already.
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: dpkg -i and -r need root"
elif dpkg-query -W -f='${Status}' plx 2>/dev/null | grep -q 'installed'; then
  echo "SKIP: a plx package is installed on this machine; it is left alone"
else
  dpkg_try() { dpkg "$@" >>"$work/dpkg.log" 2>&1; }
  check "dpkg -i installs it" plx_poll 120 dpkg_try -i "$deb"
  check "the installed program runs as a hack" /usr/libexec/xscreensaver/plx --root --ticks 20
  check "and is on the PATH of games" test -x /usr/games/plx
  check "dpkg -r removes it" plx_poll 120 dpkg_try -r plx
  left=
  while read -r f; do
    [[ $f == / || $f == */ ]] && continue
    [[ -e $f || -L $f ]] && left+=" $f"
  done <"$work/files"
  check_eq "nothing of it is left" "" "$left"
  check "no package state is left" bash -c "! dpkg-query -W plx 2>/dev/null | grep -q ."
fi
finish

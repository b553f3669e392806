#!/usr/bin/env bash
# The Debian package: lintian reports no error or warning, the files are where xscreensaver,
# man, the menu, MATE's screensaver list, the software centres and the icon theme look, its dialog, menu entry and
# AppStream metainfo are valid, and its man page describes every option of --help, maps each
# settings-file name to its option and says who wrote it and where bugs go. (Installing it is
# package_install_test.sh, which needs root.)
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
  /usr/share/applications/plx.desktop /usr/share/applications/screensavers/plx.desktop \
  /usr/share/doc/plx/copyright /usr/share/doc/plx/changelog.gz \
  /usr/share/icons/hicolor/48x48/apps/plx.png /usr/share/icons/hicolor/256x256/apps/plx.png \
  /usr/share/metainfo/invalid.vesk.plx.metainfo.xml /usr/share/xscreensaver/hacks.conf.d/plx.conf \
  /usr/games/plx; do
  check "the package holds $f" grep -qx "$f" "$work/files"
done
check "nothing outside /usr" bash -c "! grep -v '^/usr' '$work/files' | grep -v '^/$'"
dpkg-deb -f "$deb" Depends >"$work/depends"
check "Depends from shlibdeps names libx11-6 and libc6" grep -q 'libc6.*libx11-6\|libx11-6.*libc6' "$work/depends"
check_eq "Recommends xscreensaver" xscreensaver "$(dpkg-deb -f "$deb" Recommends)"
check_eq "Section games" games "$(dpkg-deb -f "$deb" Section)"
check "a Homepage" test -n "$(dpkg-deb -f "$deb" Homepage)"

dpkg-deb -x "$deb" "$work/root"
check "the menu entry is valid" desktop-file-validate "$work/root/usr/share/applications/plx.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/plx.desktop")
check_eq "the menu entry runs the packaged hack" /usr/libexec/xscreensaver/plx "$exec_line"
check "which is in the package" test -x "$work/root$exec_line"
mate=$work/root/usr/share/applications/screensavers/plx.desktop
check "MATE's screensaver entry is valid" desktop-file-validate "$mate"
check_eq "MATE's entry runs the packaged hack as MATE runs the others" "/usr/libexec/xscreensaver/plx --root" \
  "$(sed -n 's/^Exec=//p' "$mate")"
check_eq "and tries that file" /usr/libexec/xscreensaver/plx "$(sed -n 's/^TryExec=//p' "$mate")"
check "MATE's entry is for MATE's list only" grep -qx 'OnlyShowIn=MATE;' "$mate"
check "MATE's entry is a screensaver" grep -qx 'Categories=Screensaver;' "$mate"
meta=$work/root/usr/share/metainfo/invalid.vesk.plx.metainfo.xml
appstreamcli validate --no-net --pedantic "$meta" >"$work/appstream.log" 2>&1 && rc=0 || rc=$?
sed 's/^/appstream: /' "$work/appstream.log"
check_eq "the AppStream metainfo validates" 0 "$rc"
check_eq "its id is its file name" invalid.vesk.plx "$(xmllint --xpath 'string(/component/id)' "$meta")"
check_eq "it launches the menu entry" plx.desktop "$(xmllint --xpath 'string(/component/launchable)' "$meta")"
check_eq "its newest release is the package's version" "$(dpkg-deb -f "$deb" Version)" \
  "$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$meta")"
check "the settings tool's dialog is well-formed XML" xmllint --noout "$work/root/usr/share/xscreensaver/config/plx.xml"
check_eq "the dialog is named as the command" plx \
  "$(xmllint --xpath 'string(/screensaver/@name)' "$work/root/usr/share/xscreensaver/config/plx.xml")"
check_eq "the dialog has the five settings and Show frame rate" 6 \
  "$(xmllint --xpath 'count(//number|//select|//boolean)' "$work/root/usr/share/xscreensaver/config/plx.xml")"
for arg in --count --size --speed --background --no-random-size --fps; do
  check "the dialog passes $arg" grep -q -- "$arg" "$work/root/usr/share/xscreensaver/config/plx.xml"
done
zcat "$work/root/usr/share/man/man6/plx.6x.gz" | MANWIDTH=100 man -l - 2>/dev/null | col -bx >"$work/man.txt"
check "the man page gives the line for ~/.xscreensaver" grep -qF '"PLX"  plx --root \n\' "$work/man.txt"
# Its sections, as man shows them: a heading at the margin, then indented text.
section() { awk -v s="$1" '/^[A-Z]/ { on = ($0 == s) } on' "$work/man.txt"; }
for s in OPTIONS FILES ENVIRONMENT AUTHOR BUGS "SEE ALSO"; do
  check "the man page has $s" test -n "$(section "$s")"
done
check "BUGS says where to report them" grep -qE 'https?://' <(section BUGS)
# Every option the program lists in --help has its entry under OPTIONS.
"$1" --help >"$work/help.txt"
mapfile -t options < <(grep -oE -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)
check "--help lists options" test "${#options[@]}" -ge 10
for o in "${options[@]}"; do
  check "the man page describes $o" grep -qE -- "^ {4,8}(.*, )?$o([ ,]|$)" <(section OPTIONS)
done
# Each name of the settings file is given with the option that sets it.
for pair in MAX_MAL:--count SIZE_MAL:--size SPEED_MAL:--speed COLOR_FON:--background \
  SIZE_RANDOM:--random-size; do
  name=${pair%%:*} option=${pair#*:}
  check "FILES maps $name to $option" bash -c \
    "awk '/^ +$name( |\$)/ { on = 1 } on && !/^ +$name( |\$)/ && /^ +[A-Z_]{4,}( |\$)/ { exit } on' |
      grep -qF -- '$option'" < <(section FILES)
done

finish

#!/usr/bin/env bash
# The RPM for Fedora: the hack in the folder Fedora's xscreensaver runs hacks from, its
# hacks.conf.d fragment, settings page, man page, menu entry and metainfo; %post and %postun run
# update-xscreensaver-hacks where it exists and succeed where it does not; rpmlint (set as
# Fedora checks) finds nothing; it holds the same files as the Debian package, and its version
# and changelog are the project's.
#   rpm_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/check.sh"
TOP=$(cd "$(dirname "$0")/../../.." && pwd)
DIST=$(realpath -m "$3")
if ! command -v rpm >/dev/null || ! command -v rpmbuild >/dev/null; then
  echo "SKIP: no rpm or rpmbuild (scripts/install-deps.sh installs them)"
  exit 77
fi
rpms=$(compgen -G "$DIST/plx-*.x86_64.rpm") || rpms=
debs=$(compgen -G "$DIST/plx_*_amd64.deb") || debs=
if [[ -z $rpms || $rpms == *$'\n'* || -z $debs || $debs == *$'\n'* ]]; then
  echo "FAIL: expected one plx-<version>-1.x86_64.rpm and one .deb in $DIST, found: ${rpms:-no rpm} ${debs:-no deb}"
  exit 1
fi
rpmfile=$rpms deb=$debs
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-rpm.XXXXXX")
trap 'rm -rf "$work"' EXIT

rpm -qlp "$rpmfile" >"$work/files" 2>/dev/null
for f in /usr/libexec/xscreensaver/plx /usr/share/xscreensaver/hacks.conf.d/plx.conf \
  /usr/share/xscreensaver/config/plx.xml /usr/share/man/man6/plx.6x.gz \
  /usr/share/applications/plx.desktop /usr/share/metainfo/invalid.vesk.plx.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/plx.png; do
  check "rpm -qlp lists $f" grep -qx "$f" "$work/files"
done
for d in /usr /usr/share /usr/share/man /usr/share/applications /usr/libexec /usr/share/icons; do
  check "it does not claim $d, the system's" bash -c "! grep -qx '$d' '$work/files'"
done
# The same install rules as the .deb: the same files (the RPM adds its build-id links).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | LC_ALL=C sort >"$work/deb-files"
rpm -qp --qf '[%{FILENAMES} %{FILEMODES:perms}\n]' "$rpmfile" 2>/dev/null | awk '$2 !~ /^d/ { print $1 }' |
  grep -v '^/usr/lib/\.build-id/' | LC_ALL=C sort >"$work/rpm-files"
check_eq "the same files as the Debian package" "$(cat "$work/deb-files")" "$(cat "$work/rpm-files")"
check_eq "every folder in it rwxr-xr-x" "" \
  "$(rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpmfile" 2>/dev/null | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"')"

version=$(sed -nE 's/^project\(PLX VERSION ([0-9.]+).*/\1/p' "$TOP/CMakeLists.txt")
check_eq "its version is project(VERSION)" "$version-1" "$(rpm -qp --qf '%{VERSION}-%{RELEASE}' "$rpmfile" 2>/dev/null)"
check_eq "its newest changelog entry is that version" "$version-1" \
  "$(rpm -qp --changelog "$rpmfile" 2>/dev/null | sed -nE '1s/.* - ([^ ]+)$/\1/p')"
check "it requires libX11 (found by rpmbuild)" grep -q 'libX11.so.6' <(rpm -qp --requires "$rpmfile" 2>/dev/null)
check_eq "not relocatable (the menu entry names the hack's path)" "(not relocatable)" \
  "$(rpm -qp --qf '%{PREFIXES}' "$rpmfile" 2>/dev/null | sed 's/^(none)$/(not relocatable)/')"

rpm -qp --scripts "$rpmfile" >"$work/scripts" 2>/dev/null
for s in postinstall postuninstall; do
  awk -v s="$s scriptlet" 'index($0, s) == 1 { on = 1; next } / scriptlet / { on = 0 } on' "$work/scripts" >"$work/$s.sh"
  check "$s runs update-xscreensaver-hacks" grep -q '/usr/sbin/update-xscreensaver-hacks' "$work/$s.sh"
  check "$s succeeds where there is no such tool" sh "$work/$s.sh"
done
# Where it exists, the scriptlet runs it (the tool's path pointed at a stand-in).
sed "s|/usr/sbin/update-xscreensaver-hacks|$work/update-hacks|g" "$work/postinstall.sh" >"$work/post-fake.sh"
printf '#!/bin/sh\necho ran >"%s/ran"\n' "$work" >"$work/update-hacks"
chmod +x "$work/update-hacks"
check "and runs it where it exists" bash -c "sh '$work/post-fake.sh' && test -s '$work/ran'"

mkdir -p "$work/root"
(cd "$work/root" && rpm2cpio "$rpmfile" | cpio -idm --quiet)
check_eq "the fragment lists the hack as the man page says" '"PLX"  plx --root  \n\' \
  "$(sed 's/^ *//' "$work/root/usr/share/xscreensaver/hacks.conf.d/plx.conf")"
exec_line=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/plx.desktop")
check "the menu entry runs the hack in the package" test -x "$work/root$exec_line"

rpmlint -c "$TOP/packaging/linux/rpmlint.toml" "$rpmfile" >"$work/rpmlint.log" 2>&1 && rc=0 || rc=$?
grep -vE '^ *$|root privileges' "$work/rpmlint.log" | sed 's/^/rpmlint: /'
check_eq "rpmlint: status 0" 0 "$rc"
check "rpmlint: no error or warning" grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log"
finish

#!/usr/bin/env bash
# The Linux packages do not depend on the build's environment: built again from the same
# sources at the same SOURCE_DATE_EPOCH in another folder, under another umask, time zone and
# locale, the .deb (and the .rpm, where rpmbuild is) are the same bytes as build/dist's; the
# .deb built under umask 077 is lintian clean (no folder drwx------); and the files in it carry
# the commit's time, not the clock's.
#   reproducible_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/check.sh"
TOP=$(cd "$(dirname "$0")/../../.." && pwd)
DIST=$(realpath -m "$3")
debs=$(compgen -G "$DIST/plx_*_amd64.deb") || debs=
if [[ -z $debs || $debs == *$'\n'* ]]; then
  echo "FAIL: expected one plx_<version>_amd64.deb in $DIST, found: ${debs:-none}"
  exit 1
fi
deb=$debs
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-repro-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The time the package was made with: that of its files.
epoch=$(dpkg-deb --fsys-tarfile "$deb" | python3 -c 'import sys, tarfile
print(sorted({int(m.mtime) for m in tarfile.open(fileobj=sys.stdin.buffer, mode="r|")}))' | tr -d '[] ')
check "every file in it carries one time ($epoch)" test -n "${epoch##*,*}"
check_eq "that time is the commit's, not the clock's (after a commit, build again)" \
  "$(bash "$TOP/packaging/source-date-epoch.sh" "$TOP")" "$epoch"

# The other environment: each of umask, time zone and locale unlike this one's.
other_umask=077
[[ $(umask) == 0077 ]] && other_umask=022
other_tz=Pacific/Kiritimati
[[ ${TZ:-} == "$other_tz" ]] && other_tz=America/Adak
# Turkish: its case rules differ from English's (i/I), and its names of months and days too.
mkdir -p "$work/locale"
if localedef -i tr_TR -f UTF-8 "$work/locale/tr_TR.UTF-8" >/dev/null 2>&1; then
  other_locale=tr_TR.UTF-8
else
  echo "note: no tr_TR locale source (package locales); the locale stays C.UTF-8"
  other_locale=C.UTF-8
fi
echo "the second build: umask $other_umask, TZ=$other_tz, LC_ALL=$other_locale, in another folder"

src=$work/another/checkout/of/plx
mkdir -p "$src"
(cd "$TOP" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$src")
generators=DEB
rpmfile=$(compgen -G "$DIST/plx-*.x86_64.rpm") || rpmfile=
[[ -n $rpmfile ]] && command -v rpmbuild >/dev/null && generators="DEB;RPM"
t0=$(date +%s)
if (cd "$src" && umask "$other_umask" && export SOURCE_DATE_EPOCH=$epoch TZ=$other_tz \
      LOCPATH=$work/locale LC_ALL=$other_locale &&
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DPLX_TESTS=OFF &&
    cmake --build build/native -j2 && cd build/native && cpack -G "$generators") >"$work/build.log" 2>&1; then
  ok "the second build in $src ($(($(date +%s) - t0)) s)"
else
  tail -n 30 "$work/build.log"
  not_ok "the second build in $src"
  finish
fi
again=$(compgen -G "$src/build/native/cpack/plx_*_amd64.deb") || again=
check "it made ${deb##*/}" test "${again##*/}" = "${deb##*/}"
if cmp "$deb" "$again"; then
  ok "the same bytes"
else
  not_ok "the same bytes"
  # What differs, to find the cause.
  diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") | head -n 20
fi
if [[ $generators == *RPM* ]]; then
  check "the RPM: the same bytes" cmp "$rpmfile" "$src/build/native/cpack/${rpmfile##*/}"
fi
if [[ $other_umask == 077 ]]; then
  lintian --pedantic --fail-on error,warning --tag-display-limit 0 "$again" >"$work/lintian.log" 2>&1 && rc=0 || rc=$?
  grep -v 'root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
  check_eq "lintian on the package built under umask 077: no error or warning" 0 "$rc"
  check_eq "and every folder in it is rwxr-xr-x" "" "$(dpkg-deb -c "$again" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"')"
fi
finish

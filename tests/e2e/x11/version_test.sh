#!/usr/bin/env bash
# One version: project(VERSION) in CMakeLists.txt is CHANGELOG.md's newest release, what
# plx --version prints, the version in every package's name in build/dist, the .deb's and the
# .rpm's own version, the newest entry of their changelogs, the man page's and the metainfo's.
#   version_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/check.sh"
TOP=$(cd "$(dirname "$0")/../../.." && pwd)
PLX=$1
DIST=$(realpath -m "$3")
version=$(sed -nE 's/^project\(PLX VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' "$TOP/CMakeLists.txt")
check "project(VERSION) is X.Y.Z ($version)" test -n "$version"
check_eq "CHANGELOG.md's newest release" "$version" \
  "$(python3 "$TOP/packaging/changelog.py" "$TOP/CHANGELOG.md" latest)"
check_eq "plx --version" "plx $version" "$("$PLX" --version)"

mapfile -t packages < <(find "$DIST" -maxdepth 1 -type f ! -name SHA256SUMS ! -name '.*' -printf '%f\n' | LC_ALL=C sort)
check "build/dist holds the packages" test "${#packages[@]}" -ge 3
for p in "${packages[@]}"; do
  case $p in
    PLX-"$version"-win64.zip | PLX-"$version"-setup.exe | plx_"$version"_amd64.deb | plx-"$version"-1.x86_64.rpm)
      ok "$p is named with the version" ;;
    *) not_ok "$p is named with the version $version" ;;
  esac
done
deb=$DIST/plx_${version}_amd64.deb
if [[ -f $deb ]]; then
  check_eq "the .deb's Version" "$version" "$(dpkg-deb -f "$deb" Version)"
  work=$(mktemp -d "${TMPDIR:-/tmp}/plx-version.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -x "$deb" "$work"
  check_eq "its changelog's newest entry" "plx ($version) unstable; urgency=medium" \
    "$(zcat "$work/usr/share/doc/plx/changelog.gz" | head -n 1)"
  check "the man page's header" bash -c "zcat '$work/usr/share/man/man6/plx.6x.gz' | head -n 1 | grep -qF '\"PLX $version\"'"
  check_eq "the metainfo's newest release" "$version" \
    "$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$work"/usr/share/metainfo/*.metainfo.xml)"
fi
rpmfile=$DIST/plx-$version-1.x86_64.rpm
if [[ -f $rpmfile ]] && command -v rpm >/dev/null; then
  check_eq "the .rpm's version" "$version-1" "$(rpm -qp --qf '%{VERSION}-%{RELEASE}' "$rpmfile" 2>/dev/null)"
  check_eq "its changelog's newest entry" "$version-1" \
    "$(rpm -qp --changelog "$rpmfile" 2>/dev/null | sed -nE '1s/.* - ([^ ]+)$/\1/p')"
fi
finish

#!/usr/bin/env bash
# The packages are reproducible: PLX.scr, its debug file, the zip and the setup built again from
# the same sources in another folder (under another time zone, minutes later) are byte for byte
# the build's own; their time stamps (and the Debian package's) are the commit's, not the
# clock's; build/dist/SHA256SUMS
# covers every package. The second build makes only PLX.scr and the packages (about 15 s on two
# cores).
source "$(dirname "$0")/../../support/common.sh"
TOP=$(cd "$E2E_LIB/../.." && pwd)
DIST=$(realpath "$WIN_BUILD/../dist")
commit=$(bash "$TOP/packaging/source-date-epoch.sh" "$TOP")
# The time the build used (it records it); the second build uses the same one.
epoch=$(cat "$WIN_BUILD/source-date-epoch" 2>/dev/null || echo none)
echo "SOURCE_DATE_EPOCH=$epoch ($(date -u -d "@$epoch" '+%F %T UTC' 2>/dev/null))"
check_eq "the build's time is the commit's (after a commit, build again)" "$commit" "$epoch"
pe_time() {
  "$PLX_PYTHON" -c 'import struct, sys
d = open(sys.argv[1], "rb").read(4096)
print(struct.unpack_from("<I", d, struct.unpack_from("<I", d, 0x3c)[0] + 8)[0])' "$1"
}
check_eq "PLX.scr's PE time stamp is that time" "$epoch" "$(pe_time "$SCR")"
check_eq "the zip's entries carry it too" ok "$(
  "$PLX_PYTHON" - "$DIST"/PLX-*-win64.zip "$epoch" <<'PY'
import calendar, sys, zipfile
# A zip keeps times to 2 s (zip rounds an odd second up).
want = int(sys.argv[2])
bad = [i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()
       if abs(calendar.timegm(i.date_time + (0, 0, 0)) - want) > 1]
print("ok" if not bad else "other times: " + " ".join(bad))
PY
)"
deb=$(ls "$DIST"/plx_*_amd64.deb 2>/dev/null | head -n 1)
if [[ -n $deb ]]; then
  check_eq "the Debian package's files carry it too" ok "$(
    dpkg-deb --fsys-tarfile "$deb" | "$PLX_PYTHON" -c 'import sys, tarfile
want = int(sys.argv[1])
bad = [m.name for m in tarfile.open(fileobj=sys.stdin.buffer, mode="r|") if int(m.mtime) != want]
print("ok" if not bad else "other times: " + " ".join(bad[:5]))' "$epoch"
  )"
fi

# The same sources, as they stand (tracked and new files), in a folder of another name.
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/another-checkout/plx
mkdir -p "$src"
(cd "$TOP" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$src")
build=$src/build/win64
t0=$(date +%s)
if (cd "$src" && export SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Kiritimati &&
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" -DPLX_DIST_DIR="$src/build/dist" &&
    cmake --build "$build" -j2 --target dist) >"$work/build.log" 2>&1; then
  ok "the second build in $src"
else
  tail -n 20 "$work/build.log"
  not_ok "the second build in $src"
fi
echo "second build: $(($(date +%s) - t0)) s"
for f in PLX.scr PLX.scr.debug; do
  check "$f is the same" cmp "$WIN_BUILD/$f" "$build/$f"
done
for f in "$DIST"/PLX-*-win64.zip "$DIST"/PLX-*-setup.exe; do
  check "${f##*/} is the same" cmp "$f" "$src/build/dist/${f##*/}"
done

listed() { awk '{ print $2 }' "$DIST/SHA256SUMS" | sed 's/^\*//' | LC_ALL=C sort | tr '\n' ' '; }
packages() { find "$DIST" -maxdepth 1 -type f ! -name SHA256SUMS ! -name '.*' -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
check "build/dist/SHA256SUMS is there" test -s "$DIST/SHA256SUMS"
check_eq "it lists every package" "$(packages)" "$(listed)"
check "and every checksum matches" bash -c "cd '$DIST' && sha256sum --quiet -c SHA256SUMS"
finish

#!/usr/bin/env bash
# Makes the release packages from a built PLX.scr:
#   packaging/package.sh PLX.scr PLX.ico VERSION DIST_DIR
# DIST_DIR/PLX-VERSION-win64.zip (PLX.scr, README.md, LICENSE.txt) and
# DIST_DIR/PLX-VERSION-setup.exe (NSIS, 64-bit). Text files get Windows line ends.
set -euo pipefail
scr=$(realpath "${1:?usage: package.sh PLX.scr PLX.ico VERSION DIST_DIR}")
ico=$(realpath "${2:?}")
version=${3:?}
dist=$(realpath -m "${4:?}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")

mkdir -p "$dist"
stage=$(mktemp -d "$dist/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$scr" "$stage/PLX.scr"
sed 's/$/\r/' "$top/README.md" >"$stage/README.md"
sed 's/$/\r/' "$top/LICENSE" >"$stage/LICENSE.txt"
# Fixed times, so the same inputs give the same zip.
touch -d '2026-01-01 00:00:00 UTC' "$stage"/*

zip_out=$dist/PLX-$version-win64.zip
setup_out=$dist/PLX-$version-setup.exe
# Only this version's packages stay.
rm -f "$dist"/PLX-*-win64.zip "$dist"/PLX-*-setup.exe
(cd "$stage" && TZ=UTC zip -q -X -9 "$zip_out.tmp" PLX.scr README.md LICENSE.txt)
mv "$zip_out.tmp" "$zip_out"

makensis -V2 -NOCD \
  "-DVERSION=$version" "-DSCR=$stage/PLX.scr" "-DICON=$ico" \
  "-DLICENSE=$stage/LICENSE.txt" "-DOUTFILE=$setup_out" \
  "$here/PLX.nsi"

for f in "$zip_out" "$setup_out"; do
  echo "package: ${f#"$top"/} ($(stat -c %s "$f") bytes)"
done

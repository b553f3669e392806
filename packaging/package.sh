#!/usr/bin/env bash
# Makes the release packages from a built PLX.scr:
#   packaging/package.sh PLX.scr PLX.ico VERSION DIST_DIR
# DIST_DIR/PLX-VERSION-win64.zip (PLX.scr, README.txt for users, LICENSE.txt) and
# DIST_DIR/PLX-VERSION-setup.exe (NSIS, 64-bit), and its winget manifest in DIST_DIR/winget/.
# Text files get Windows line ends.
# Every time stored in them is SOURCE_DATE_EPOCH (the commit's time when it is not set), so
# the same inputs give the same bytes in any folder on any day.
set -euo pipefail
scr=$(realpath "${1:?usage: package.sh PLX.scr PLX.ico VERSION DIST_DIR}")
ico=$(realpath "${2:?}")
version=${3:?}
dist=$(realpath -m "${4:?}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
epoch=${SOURCE_DATE_EPOCH:-$(bash "$here/source-date-epoch.sh" "$top")}

mkdir -p "$dist"
stage=$(mktemp -d "$dist/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$scr" "$stage/PLX.scr"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/README.txt" >"$stage/README.txt"
sed 's/$/\r/' "$top/LICENSE" >"$stage/LICENSE.txt"
# Modes and times as fixed as the contents: the zip stores both, NSIS the times.
chmod 0755 "$stage/PLX.scr"
chmod 0644 "$stage/README.txt" "$stage/LICENSE.txt"
touch -d "@$epoch" "$stage"/*

zip_out=$dist/PLX-$version-win64.zip
setup_out=$dist/PLX-$version-setup.exe
# Only this version's packages stay.
rm -f "$dist"/PLX-*-win64.zip "$dist"/PLX-*-setup.exe
(cd "$stage" && TZ=UTC zip -q -X -9 "$zip_out.tmp" PLX.scr README.txt LICENSE.txt)
mv "$zip_out.tmp" "$zip_out"

scr_kb=$((($(stat -c %s "$stage/PLX.scr") + 1023) / 1024))
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DSCR=$stage/PLX.scr" "-DSCR_KB=$scr_kb" "-DICON=$ico" \
  "-DLICENSE=$stage/LICENSE.txt" "-DOUTFILE=$setup_out" \
  "$here/PLX.nsi"

# The winget manifest (version, installer and locale files) for this setup: its checksum, and
# where it is published (PLX_RELEASE_URL, the folder; a placeholder that says so without it).
winget_out=$dist/winget
rm -rf "$winget_out"
mkdir -p "$winget_out"
url=${PLX_RELEASE_URL:-https://example.invalid/set-PLX_RELEASE_URL}/PLX-$version-setup.exe
sha=$(sha256sum "$setup_out" | cut -d' ' -f1 | tr a-f A-F)
for f in "$here"/winget/*.yaml.in; do
  sed -e "s|@VERSION@|$version|g" -e "s|@URL@|$url|g" -e "s|@SHA256@|$sha|g" "$f" >"$winget_out/$(basename "$f" .in)"
done
touch -d "@$epoch" "$winget_out"/*

for f in "$zip_out" "$setup_out" "$winget_out"/*.yaml; do
  echo "package: ${f#"$top"/} ($(stat -c %s "$f") bytes)"
done

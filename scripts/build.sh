#!/usr/bin/env bash
# Builds the portable core and its tests natively (build/native) and the Windows program,
# its shell and its Windows tests with mingw-w64 (build/win64), and the release packages
# (build/dist: zip and installer, the Linux program's .deb and .rpm, and SHA256SUMS over every
# package there).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Every time stamp the build writes into what it makes is the commit's time, so that the same
# commit gives the same bytes in any folder on any day.
SOURCE_DATE_EPOCH=$(bash packaging/source-date-epoch.sh)
export SOURCE_DATE_EPOCH
echo "build: native core, unit tests and tools (build/native)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$jobs"
echo "build: PLX.scr, its Windows tests and the packages (build/win64, build/dist)"
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DPLX_DIST_DIR="$PWD/build/dist" >/dev/null
cmake --build build/win64 -j"$jobs"
echo "built: build/win64/PLX.scr ($(stat -c %s build/win64/PLX.scr) bytes, stripped;" \
  "debug sections in build/win64/PLX.scr.debug)"
for f in build/dist/PLX-*; do echo "built: $f ($(stat -c %s "$f") bytes)"; done
# The Linux program's packages, from the native build: a .deb and an .rpm (where rpmbuild is).
if [[ -f build/native/CPackConfig.cmake ]]; then
  generators=DEB
  command -v rpmbuild >/dev/null && generators="DEB;RPM"
  echo "build: the Linux packages ($generators: build/dist/plx_<version>_amd64.deb, plx-<version>-1.x86_64.rpm)"
  rm -f build/native/cpack/plx_*_amd64.deb build/native/cpack/plx-*.rpm
  (cd build/native && cpack -G "$generators" >/dev/null)
  mkdir -p build/dist
  rm -f build/dist/plx_*_amd64.deb build/dist/plx-*.rpm
  shopt -s nullglob
  made=(build/native/cpack/plx_*_amd64.deb build/native/cpack/plx-*.rpm)
  shopt -u nullglob
  # Readable by all whatever the umask, as downloads are.
  install -m 644 -t build/dist "${made[@]}"
  for f in "${made[@]}"; do echo "built: build/dist/${f##*/} ($(stat -c %s "$f") bytes)"; done
fi
# Checksums of every package, for checking a download against a build of the same commit.
(cd build/dist && find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name '.*' -printf '%f\n' |
  LC_ALL=C sort | xargs -r sha256sum >SHA256SUMS)
echo "built: build/dist/SHA256SUMS"

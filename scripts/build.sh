#!/usr/bin/env bash
# Builds the portable core and its tests natively (build/native) and the Windows program,
# its shell and its Windows tests with mingw-w64 (build/win64), and the release packages
# (build/dist: zip and installer).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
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
# The Linux program's Debian package, from the native build.
if [[ -f build/native/CPackConfig.cmake ]]; then
  echo "build: the Debian package (build/dist/plx_<version>_amd64.deb)"
  (cd build/native && cpack -G DEB >/dev/null)
  mkdir -p build/dist
  rm -f build/dist/plx_*_amd64.deb
  cp build/native/cpack/plx_*_amd64.deb build/dist/
  for f in build/dist/plx_*.deb; do echo "built: $f ($(stat -c %s "$f") bytes)"; done
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for SECONDS (default 20),
# all at once, over the seed corpora in tests/fuzz/corpus.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B build/fuzz -DPLX_FUZZ=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/fuzz -j"$(nproc)"
n=$(find tests/fuzz -maxdepth 1 -name '*_fuzz.cpp' | wc -l)
# Every target at once, whatever the number of cores: the wall time stays SECONDS.
status=0
PLX_FUZZ_SECONDS=$seconds ctest --test-dir build/fuzz -j"$n" --timeout $((seconds + 120)) --output-on-failure || status=1
cat build/fuzz/corpus/*/summary.txt 2>/dev/null || true
exit $status

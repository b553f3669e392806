#!/usr/bin/env bash
# Installs what is missing, builds (PLX.scr and the release packages in build/dist), and runs
# every test: the native unit and tool tests, the same again under ASan and UBSan, the fuzz
# targets, the Windows tests under Wine, and the end-to-end tests that drive PLX.scr and its
# installer under Wine and Xvfb (the soak among them).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh || exit 1
jobs=$(nproc)
# Wine prefixes live in the build folder, never in the user's own ~/.wine.
export PLX_WINE_TEMPLATE=$PWD/build/wine-template
logs=build/test-logs
mkdir -p "$logs"
status=0

echo "== native tests"
ctest --test-dir build/native -j"$jobs" --output-on-failure -LE e2e 2>&1 | tee "$logs/native.log" || status=1

echo "== native unit and tool tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# A separate build; any report fails the test that made it (no recovery from UB).
san="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
{ cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$san" \
    -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null &&
  cmake --build build/asan -j"$jobs" --target plx_unit_tests plx_memory_tests plxsim plx x11_plxhost &&
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan -j"$jobs" --output-on-failure -LE e2e; } 2>&1 | tee "$logs/asan.log" || status=1

echo "== fuzz targets (libFuzzer), about 20 s each, all at once"
bash scripts/fuzz.sh "${PLX_FUZZ_SECONDS:-20}" 2>&1 | tee "$logs/fuzz.log" || status=1

echo "== Windows tests under Wine"
# One Wine session (own Xvfb and prefix) for the whole Windows test binary, started and ended
# by the binary's ctest fixture, its tests one at a time; the runs at other dpis beside it.
ctest --test-dir build/win64 -j"$jobs" --output-on-failure 2>&1 | tee "$logs/win64.log" || status=1

echo "== end-to-end tests under Wine and Xvfb"
# Each test starts its own session (own Xvfb and prefix), so they run side by side, one per core.
ctest --test-dir build/native -j"$jobs" --output-on-failure -L e2e 2>&1 | tee "$logs/e2e.log" || status=1
# The soak's figures, which ctest shows only for a failing test.
grep -hE '^(soak|memory|t=[0-9]+ s):' build/native/Testing/Temporary/LastTest.log 2>/dev/null || true

# One closing line over all five runs.
passed=0 failed=0 skipped=0
for f in "$logs"/native.log "$logs"/asan.log "$logs"/fuzz.log "$logs"/win64.log "$logs"/e2e.log; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$f" | tail -n 1)
  # No summary: that run did not get as far as its tests (a build failed); it counts as one failure.
  if [[ -z $line ]]; then echo "$f: no test summary"; status=1; failed=$((failed + 1)); continue; fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
  # A test skipped where it cannot run (exit 77) is neither passed nor failed.
  skip=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$f" || true)
  passed=$((passed - skip)); skipped=$((skipped + skip))
done
[[ $failed -eq 0 ]] || status=1
echo "all: $passed passed, $failed failed$( ((skipped == 0)) || echo ", $skipped skipped")"
exit $status

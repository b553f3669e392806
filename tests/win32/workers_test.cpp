// The pool under Windows: its thread count (the process's affinity mask, or PLX_THREADS), and
// no wake-up lost over many small jobs (its waits are WaitOnAddress's).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "sim/workers.h"
#include "tests/support/smallJobs.h"

using namespace plx;

TEST(Workers, CoresFollowTheProcessAffinityMask) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // An empty value removes the variable in the Windows runtime, so the mask alone decides.
    _putenv("PLX_THREADS=");
    // Isolates the lowest set bit: 1100 & 0100 = 0100, one permitted core.
    const DWORD_PTR lowest = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(Workers::affinityCores(), 1);
    EXPECT_EQ(Workers::cores(), 1);
    _putenv("PLX_THREADS=3");
    EXPECT_EQ(Workers::cores(), 3);
    // Trailing text voids the number, and the count falls back to the mask.
    _putenv("PLX_THREADS=3x");
    EXPECT_EQ(Workers::cores(), 1);
    _putenv("PLX_THREADS=");
    SetProcessAffinityMask(GetCurrentProcess(), process);
}

TEST(Workers, ManySmallJobsLoseNoWakeUp) {
    // As the native test (its waits here are WaitOnAddress's): 0.7 s at each thread count, both
    // within one bound.
    test::withinBound(std::chrono::seconds(20), [] {
        for (int threads : {2, 4}) test::manySmallJobs(threads, std::chrono::milliseconds(700), 100000);
    });
}

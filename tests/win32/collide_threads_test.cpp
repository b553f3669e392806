// The collision pass on the Windows pool (slim locks, condition variables, and the spins and
// yields of the shared response under this system's scheduler): the bits of the all-pairs
// pass at several thread counts, with the response on the caller's thread and shared out,
// also when the pool has more threads than the process has cores.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "sim/collide.h"
#include "sim/motion.h"
#include "sim/workers.h"
#include "tests/support/balls.h"

using namespace plx;

namespace {
void expectAllPairsBits(const BallList& start, float hw, float hh, int threads, int share, size_t budget) {
    BallList ref = start, balls = start;
    CollisionPass pass(0);
    pass.setWorkers(std::make_shared<Workers>(threads), 0);
    pass.forceThreads(threads, true);  // every tick on them, the response shared where it would be
    if (budget) pass.setPairBudget(budget);
    if (share) pass.setSharedResponse(share, 0, 1);
    for (int t = 0; t < 4; ++t) {
        moveBalls(ref, hw, hh);
        moveBalls(balls, hw, hh);
        resolveCollisionsAllPairs(ref);
        pass.run(balls);
        ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball)))
            << "tick " << t << ", " << threads << " threads, shared over " << pass.stats().responders;
        if (share) {
            ASSERT_EQ(pass.stats().responders, share < threads - 1 ? share : threads - 1);
        }
    }
}
}  // namespace

TEST(CollisionThreads, TheWindowsPoolGivesTheAllPairsBits) {
    const BallList crowded = test::randomField(3, 2500, 6000, 4500, 0, 400, 20);
    const BallList full = test::randomField(4, 1500, 5000, 4000, 400, 400, 30);
    struct Run {
        int threads, share;
        size_t budget;
    } const runs[] = {{2, 0, 0}, {4, 0, 0}, {3, 2, 0}, {8, 7, 0}, {16, 12, 0}, {6, 5, 20000}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.threads);
        expectAllPairsBits(crowded, 6000, 4500, r.threads, r.share, r.budget);
        expectAllPairsBits(full, 5000, 4000, r.threads, r.share, r.budget);
    }
}

TEST(CollisionThreads, SixteenThreadsOnTwoCoresGiveTheSameBits) {
    // Two cores for sixteen threads: the strips' threads wait for each other while most of
    // them are off their core.
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    DWORD_PTR two = process & (~process + 1);
    const DWORD_PTR rest = process & ~two;
    two |= rest & (~rest + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), two));
    expectAllPairsBits(test::randomField(5, 2000, 5000, 4000, 0, 400, 20), 5000, 4000, 16, 15, 0);
    SetProcessAffinityMask(GetCurrentProcess(), process);
}

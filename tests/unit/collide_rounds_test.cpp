// The collision pass at every thread count, with the pairs found ahead in rounds of a small
// budget and the ordered response on the caller's thread or shared out over strips, on fields
// where every ball touches every other, crowded random fields and odd fields: the bits of the
// all-pairs pass, and memory that follows the budget, not the pairs.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/collide.h"
#include "sim/motion.h"
#include "sim/workers.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::randomField;
using plx::test::sizedBall;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct PassRun {
    int threads;
    size_t budget;   // 0: the default
    int share = 0;   // the ordered response shared out over up to this many threads from the
                     // first tick on, whatever the pool's size and the field's pairs (0: as the
                     // window's pass shares it); every tick on `threads` threads
};
const PassRun kRuns[] = {{1, 0},      {1, 64},      {2, 0},        {2, 64},      {3, 500},
                         {8, 64},     {8, 0},       {16, 3000},    {3, 0, 2},    {4, 64, 3},
                         {8, 500, 7}, {16, 0, 12},  {16, 3000, 32}};

// `ticks` ticks of motion and collisions by the all-pairs pass and by the pass under test.
void expectAllPairsBits(const BallList& start, float hw, float hh, int ticks, const PassRun& run,
                        CollisionPass::Stats* last = nullptr) {
    BallList ref = start, balls = start;
    CollisionPass pass(0);
    if (run.threads > 1) {
        pass.setWorkers(std::make_shared<Workers>(run.threads), 0);
        // Every tick on them, the response shared where the pass would share it.
        pass.forceThreads(run.threads, true);
    }
    if (run.budget) pass.setPairBudget(run.budget);
    if (run.share) pass.setSharedResponse(run.share, 0, 1);
    for (int t = 0; t < ticks; ++t) {
        moveBalls(ref, hw, hh);
        moveBalls(balls, hw, hh);
        resolveCollisionsAllPairs(ref);
        pass.run(balls);
        ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball)))
            << "tick " << t << ", " << run.threads << " threads, budget " << run.budget << ", shared over "
            << pass.stats().responders;
        // The shared response ran where it was asked for (fields of fewer balls than the pool's
        // threshold run the all-pairs loop).
        if (run.share && balls.size() > 48) {
            EXPECT_EQ(pass.stats().responders, std::min(run.share, run.threads - 1));
        }
    }
    if (last) *last = pass.stats();
}
}  // namespace

TEST(CollisionRounds, EveryThreadCountAndBudgetGivesTheAllPairsBits) {
    struct Case {
        const char* what;
        int n;
        float hw, hh, rmin, rmax, speed;
    } const cases[] = {
        {"every ball touches every other", 400, 300, 300, 2000, 2000, 20},
        {"random sizes, crowded", 1500, 6000, 4000, 0, 400, 20},
        {"full size, crowded", 1200, 5000, 4000, 400, 400, 30},
        {"a few large among many small", 1000, 8000, 6000, 0, 60, 10},
        {"radius 0 on a line", 300, 0, 500, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BallList balls = randomField(5, c.n, c.hw, c.hh, c.rmin, c.rmax, c.speed);
        if (c.hw == 0)
            for (size_t i = 1; i < balls.size(); ++i) balls[i].x = 0;
        if (std::string(c.what) == "a few large among many small")
            for (size_t i = 1; i < balls.size(); i += 97) balls[i].radius = 1500;
        for (const PassRun& r : kRuns) expectAllPairsBits(balls, c.hw, c.hh, 6, r);
    }
}

TEST(CollisionRounds, OddFieldsGiveTheAllPairsBitsAtEveryThreadCount) {
    const std::vector<Ball> odd = {sizedBall(0, 0, 0, 0, 400),     sizedBall(0, 0, 0, 0, 400),
                                   sizedBall(kNaN, 0, 1, 1, 400),  sizedBall(0, 0, kNaN, 0, 400),
                                   sizedBall(kInf, 0, 0, 0, 400),  sizedBall(1e30f, 1e30f, 0, 0, 400),
                                   sizedBall(10, 10, 0, 0, kNaN),  sizedBall(0, 0, 0, 0, 1e20f),
                                   sizedBall(100, 0, 3, 0, -400),  sizedBall(5, 5, kInf, -kInf, 300),
                                   sizedBall(20000, 0, 1, 0, 400), sizedBall(-20000, 0, 1, 0, 400)};
    BallList balls = randomField(9, 800, 4000, 3000, 0, 400, 20);
    for (size_t k = 0; k < odd.size(); ++k) {
        balls.insert(balls.begin() + 1 + static_cast<long>(k * 61 % (balls.size() - 1)), odd[k]);
        balls.push_back(odd[k]);
    }
    // Zero masses: two massless balls meet, and a massless one meets a heavy one.
    for (size_t i = 1; i < balls.size(); i += 7) balls[i].mass = 0;
    for (const PassRun& r : kRuns) expectAllPairsBits(balls, 4000, 3000, 5, r);
}

TEST(CollisionRounds, KeptPairsFollowTheBudgetNotThePairs) {
    // 3000 balls that all touch: some 4.5 million pairs a tick.
    const BallList balls = randomField(2, 3000, 200, 200, 3000, 3000, 5);
    for (int threads : {2, 6}) {
        SCOPED_TRACE(threads);
        CollisionPass::Stats st;
        const size_t budget = 100000;
        expectAllPairsBits(balls, 200, 200, 2, PassRun{threads, budget}, &st);
        const size_t parts = 4 * static_cast<size_t>(threads);
        // The budget, plus one ball's list past each part's share.
        EXPECT_LE(st.keptPairs, budget + parts * (balls.size() + 1) + parts);
        EXPECT_GT(st.rounds, 10);
    }
    // The first tick has no counts to size its rounds by: lists that do not fit are found on
    // the caller's thread.
    BallList b = balls;
    CollisionPass pass(0);
    pass.setWorkers(std::make_shared<Workers>(4), 0);
    pass.forceThreads(4, false);
    pass.setPairBudget(100000);
    pass.run(b);
    EXPECT_GT(pass.stats().streamed, 0);
    pass.run(b);
    EXPECT_LT(pass.stats().streamed, pass.stats().rounds * 16);

    // The same with the response shared out: the lists that do not fit are found and handled
    // by one thread while the others wait, in the rounds of the first tick and of the next.
    for (int share : {2, 5}) {
        SCOPED_TRACE(share);
        BallList ref = balls, shared = balls;
        CollisionPass sp(0);
        sp.setWorkers(std::make_shared<Workers>(6), 0);
        sp.setPairBudget(100000);
        sp.setSharedResponse(share, 0, 1);
        sp.forceThreads(6, true);
        for (int t = 0; t < 2; ++t) {
            resolveCollisionsAllPairs(ref);
            sp.run(shared);
            EXPECT_EQ(sp.stats().responders, share);
            EXPECT_GT(sp.stats().streamed, 0);
            ASSERT_EQ(0, std::memcmp(ref.data(), shared.data(), ref.size() * sizeof(Ball))) << "tick " << t;
        }
    }
}

TEST(CollisionRounds, RadiusClassesAndTheBoxFollowTheField) {
    struct Case {
        const char* what;
        BallList balls;
        int classes, everywhere;
    };
    BallList uniform = randomField(4, 2000, 10000, 8000, 0, 400, 10);
    BallList same = randomField(4, 2000, 10000, 8000, 400, 400, 10);
    BallList outliers = same;
    outliers[10].x = 1e25f;
    outliers[20].y = -3e20f;
    outliers[30].x = kNaN;
    const Case cases[] = {{"random sizes", uniform, 4, 0}, {"one size", same, 1, 0}, {"far off", outliers, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BallList b = c.balls;
        CollisionPass pass(0);
        pass.run(b);
        EXPECT_EQ(pass.stats().classes, c.classes);
        EXPECT_EQ(pass.stats().everywhere, c.everywhere);
    }
}

TEST(CollisionRounds, EveryChoiceOfThreadsGivesTheAllPairsBits) {
    // A crowded field with enough pairs for the shared response from the first tick on, run on
    // each rung of the choice, on a rung that changes every tick (the counts that size the
    // rounds come from another rung's tick), and on the pass's own choice.
    const BallList start = randomField(11, 2500, 6000, 4000, 0, 400, 25);
    CollisionPass probe(0);
    probe.setWorkers(std::make_shared<Workers>(8), 0);
    probe.setSharedResponse(7, 0, 1);
    const std::vector<ThreadChoice::Rung> rungs = probe.threadChoice().rungs();
    ASSERT_EQ(rungs.size(), 5u);  // 1 2 4 8 8s
    const int kOwn = -1, kEveryTick = -2;
    std::vector<int> schedules = {kOwn, kEveryTick};
    for (int r = 0; r < static_cast<int>(rungs.size()); ++r) schedules.push_back(r);
    for (int schedule : schedules) {
        SCOPED_TRACE(schedule == kOwn ? std::string("the pass's own choice")
                                      : schedule == kEveryTick ? std::string("a rung a tick") : "rung " + std::to_string(schedule));
        BallList ref = start, balls = start;
        CollisionPass pass(0);
        pass.setWorkers(std::make_shared<Workers>(8), 0);
        pass.setSharedResponse(7, 0, 1);
        pass.setPairBudget(20000);  // several rounds a tick
        std::vector<int> threadsSeen, respondersSeen;
        for (int t = 0; t < 12; ++t) {
            const int r = schedule == kEveryTick ? (t * 3) % static_cast<int>(rungs.size()) : schedule;
            if (r >= 0) pass.forceThreads(rungs[r].threads, rungs[r].shared);
            moveBalls(ref, 6000, 4000);
            moveBalls(balls, 6000, 4000);
            resolveCollisionsAllPairs(ref);
            pass.run(balls);
            ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball))) << "tick " << t;
            if (r >= 0) {
                EXPECT_EQ(pass.stats().threads, rungs[r].threads) << "tick " << t;
                // Shared from the second tick on, when the counts of the tick before are known
                // (a one-thread tick counts too).
                if (t > 0) {
                    EXPECT_EQ(pass.stats().responders > 0, rungs[r].shared) << "tick " << t;
                }
            }
        }
    }
}

namespace {
// The process on one CPU of its set for one scope.
struct OneCpu {
    cpu_set_t old;
    bool ok = false;
    OneCpu() {
        if (sched_getaffinity(0, sizeof old, &old) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &old)) {
                CPU_SET(c, &one);
                break;
            }
        ok = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (ok) sched_setaffinity(0, sizeof old, &old);
    }
};
}  // namespace

TEST(CollisionRounds, PairsPutOffByAStripGiveTheAllPairsBits) {
    // One strip's thread is held back at the start of each round, so the others find the pairs
    // on its balls not yet done (in the first round not even copied) and must put them off, and
    // every later pair on their balls behind them, then do them in order once it runs. Room for
    // a few pairs only makes them wait with most of their work put off; the default room does
    // not. Several rounds a tick, ticks that keep the copies, strips of 2 to 5.
    const BallList start = randomField(13, 3000, 6000, 4000, 0, 400, 25);
    struct Case {
        int strips, heldRoom, slowStrip;
    } const cases[] = {{2, 64, 0}, {3, 1, 2}, {4, 65535, 1}, {5, 200, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("strips " + std::to_string(c.strips) + ", room " + std::to_string(c.heldRoom));
        BallList ref = start, balls = start;
        CollisionPass pass(0);
        pass.setWorkers(std::make_shared<Workers>(8), 0);
        pass.setSharedResponse(c.strips, 0, 1);
        pass.forceThreads(8, true);
        pass.setPairBudget(30000);
        pass.setHeldCapacity(c.heldRoom);
        pass.setBeforeStrip([&](int strip) {
            if (strip == c.slowStrip) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        });
        // At least four ticks, and more until the others have put off enough pairs: a starved
        // machine may run them late too, after the held-back strip.
        int64_t held = 0;
        for (int t = 0; t < 4 || (held <= 1000 && t < 64); ++t) {
            moveBalls(ref, 6000, 4000);
            moveBalls(balls, 6000, 4000);
            resolveCollisionsAllPairs(ref);
            pass.run(balls);
            ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball))) << "tick " << t;
            ASSERT_EQ(pass.stats().responders, c.strips);
            held += pass.stats().held;
        }
        EXPECT_GT(held, 1000) << "the held-back strip made the others put pairs off";
    }
}

TEST(CollisionRounds, WaitingThreadsGiveUpTheirCore) {
    // Eight threads on one core: most of the time the thread a wait is for has not run yet. A
    // wait that kept its core would spin until the system took it away; one that sleeps lets
    // that thread run. So the pass on eight threads, its response shared out (the most waits),
    // uses about the CPU time of the pass on one (twice that, measured: the ordering and the
    // switches; a spin of a few milliseconds a wait makes it hundreds): a ratio, not a time.
    OneCpu pinned;
    if (!pinned.ok) GTEST_SKIP() << "cannot set the affinity";
    const BallList start = randomField(12, 3000, 6000, 4000, 0, 400, 25);
    auto cpuOf = [&](int threads, bool shared, BallList& balls) {
        CollisionPass pass(0);
        pass.setWorkers(std::make_shared<Workers>(8), 0);  // threads start on one core
        pass.setSharedResponse(7, 0, 1);
        pass.setPairBudget(50000);
        pass.forceThreads(threads, shared);
        pass.run(balls);  // the threads start, the counts are had
        const double cpu0 = Workers::processCpuSeconds();
        for (int t = 0; t < 8; ++t) {
            moveBalls(balls, 6000, 4000);
            pass.run(balls);
        }
        if (threads > 1) {
            EXPECT_GT(pass.stats().responders, 0);
        }
        return Workers::processCpuSeconds() - cpu0;
    };
    BallList one = start, eight = start;
    const double cpuOne = cpuOf(1, false, one), cpuEight = cpuOf(8, true, eight);
    ASSERT_EQ(0, std::memcmp(one.data(), eight.data(), one.size() * sizeof(Ball)));
    ASSERT_GT(cpuOne, 0) << "no CPU clock";
    // Under ThreadSanitizer every atomic step of the shared response costs a hundred times more
    // than the plain arithmetic around it, which the one-thread pass does not have: about 5x.
#if defined(__SANITIZE_THREAD__)
    const double bound = 10;
#else
    const double bound = 4;
#endif
    EXPECT_LT(cpuEight, bound * cpuOne) << "one thread " << cpuOne * 1e3 << " ms, eight " << cpuEight * 1e3 << " ms";
}

TEST(CollisionRounds, ACpuClockThatCostsMoreThanThePassIsLeftUnread) {
    // Under Wine on a busy machine a reading of the process's CPU time waited 29 ms for the
    // Wine server, where the pass took 3: two a tick made the pool slower than one thread.
    // Such a clock is read on the first tick only (and again after kCpuClockPause ticks); a
    // cheap one on every tick.
    const BallList start = randomField(5, 3000, 6000, 4000, 0, 400, 25);
    for (const bool costly : {false, true}) {
        BallList balls = start;
        CollisionPass pass(0);
        pass.setWorkers(std::make_shared<Workers>(2), 0);
        int reads = 0;
        double seconds = 0;
        pass.setCpuClock([&] {
            ++reads;
            if (costly) std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return seconds += 1e-4;
        });
        for (int t = 0; t < 40; ++t) {
            moveBalls(balls, 6000, 4000);
            pass.run(balls);
            if (t == 0) {
                EXPECT_GT(pass.stats().cpuSeconds, 0) << "read on the first tick";
            }
        }
        if (costly) {
            EXPECT_EQ(reads, 2);
            EXPECT_EQ(pass.stats().cpuSeconds, 0);
        } else {
            EXPECT_GT(reads, 2);  // all 80 but where the system held the thread within a reading
        }
    }
}

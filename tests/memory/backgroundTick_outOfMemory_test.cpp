// The tick's thread when memory runs out: what a tick throws comes back to the window's thread,
// and a thread that cannot be started leaves the tick to run in place.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "screen/backgroundTick.h"
#include "tests/memory/failingNew.h"

using namespace plx;

TEST(BackgroundTickOutOfMemory, AFailedTickIsThrownOnTheWindowsThreadAndTheNextOneRuns) {
    std::atomic<int> done{0};
    BackgroundTick bg([&] { ++done; });
    for (const bool wait : {false, true}) {
        bg.start([] { throw std::bad_alloc(); });
        if (wait) {
            EXPECT_THROW(bg.finish(), std::bad_alloc);
        } else {
            bool over = false;
            EXPECT_THROW(
                for (;;) {
                    over = bg.tryFinish();
                    if (over) break;
                    std::this_thread::yield();
                },
                std::bad_alloc);
            EXPECT_FALSE(over);
        }
        EXPECT_FALSE(bg.busy());
        int ran = 0;
        bg.start([&] { ++ran; });
        EXPECT_NO_THROW(bg.finish());
        EXPECT_EQ(ran, 1);
    }
}

TEST(BackgroundTickOutOfMemory, WithNoThreadToBeHadTheTickRunsInPlace) {
    int done = 0, ran = 0;
    BackgroundTick bg([&] { ++done; });
    std::function<void()> tick = [&] { ++ran; };
    bool hit;
    {
        test::Limit none(0);
        bg.start(std::move(tick));
        hit = none.hit();
    }
    EXPECT_TRUE(hit) << "the thread's start needs memory";
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(done, 1) << "its end is told as from the thread";
    EXPECT_TRUE(bg.busy());
    EXPECT_TRUE(bg.tryFinish());
    // A failing tick in place is thrown at the finish, as from the thread.
    {
        std::function<void()> failing = [] { throw std::bad_alloc(); };
        test::Limit none(0);
        bg.start(std::move(failing));
    }
    EXPECT_THROW(bg.tryFinish(), std::bad_alloc);
    bg.start([&] { ++ran; });
    bg.finish();
    EXPECT_EQ(ran, 2);
}

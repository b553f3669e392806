// The tick on a thread of its own: one tick after another on the same thread, its end seen by
// the window's thread only once it is over.
#include "screen/backgroundTick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/gate.h"

using namespace plx;
using plx::test::Gate;

TEST(BackgroundTick, AnEarlierDoneChangesNothingWhileTheTickRunsAndNothingRunsAfterIt) {
    Gate gate;
    BackgroundTick t([&] { gate.signalDone(); });
    std::atomic<bool> ticked{false};
    EXPECT_FALSE(t.tryFinish());  // nothing ran yet
    t.start([&] {
        gate.pass();
        ticked = true;
    });
    EXPECT_TRUE(t.busy());
    EXPECT_FALSE(t.tryFinish());  // still running: an earlier tick's done changes nothing
    EXPECT_TRUE(t.busy());
    gate.release();
    gate.waitDone();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(t.tryFinish());
    EXPECT_FALSE(t.busy());
    EXPECT_FALSE(t.tryFinish());  // nothing runs
}

TEST(BackgroundTick, TicksRunOneAfterAnotherOnTheSameThreadAndTheEndWaitsForTheLast) {
    std::atomic<int> done{0};
    std::vector<std::thread::id> threads;
    int value = 0;
    {
        BackgroundTick t([&] { ++done; });
        for (int i = 1; i <= 5; ++i) {
            t.start([&, i] {
                threads.push_back(std::this_thread::get_id());
                value = value * 10 + i;  // written on the tick's thread, read here after finish
            });
            t.finish();
            EXPECT_FALSE(t.busy());
        }
        EXPECT_EQ(value, 12345);
        t.start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            value = -1;
        });
    }  // the destructor waits for the running tick
    EXPECT_EQ(value, -1);
    EXPECT_EQ(done.load(), 6);
    ASSERT_EQ(threads.size(), 5u);
    for (const auto& id : threads) {
        EXPECT_EQ(id, threads[0]);
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

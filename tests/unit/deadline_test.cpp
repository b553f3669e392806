// The tick deadline that keeps its cadence and does not make up for lost time.
#include "screen/deadline.h"

#include <gtest/gtest.h>

using namespace plx;

TEST(Deadline, KeepsItsCadenceFromTheLastDeadlineNotFromNow) {
    Deadline d(10);
    d.restart(0);
    uint64_t now = 0;
    int ticks = 0;
    // Each tick is served 3 ns late; the deadlines stay on the 10 ns grid.
    while (ticks < 1000) {
        now = d.next() + 3;
        ASSERT_TRUE(d.due(now));
        d.advance(now);
        ++ticks;
    }
    EXPECT_EQ(d.next(), 10010u);
    EXPECT_FALSE(d.due(d.next() - 1));
}

TEST(Deadline, AStopIsNotMadeUpForWithABurst) {
    Deadline d(10);
    d.restart(0);
    d.advance(10);             // on time
    const uint64_t cont = 2000;  // stopped for 2000 ns
    ASSERT_TRUE(d.due(cont));
    d.advance(cont);
    EXPECT_EQ(d.next(), cont + 10);
    EXPECT_FALSE(d.due(cont + 9)) << "one tick after the stop, then the cadence again";
}

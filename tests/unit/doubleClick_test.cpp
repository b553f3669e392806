// Double-clicks from X's plain presses.
#include "screen/doubleClick.h"

#include <gtest/gtest.h>

#include "screen/frmScreen.h"

using namespace plx;

TEST(DoubleClickRule, TimeAndDistanceLimits) {
    struct Case { uint32_t t0, t1; int dx, dy; bool dbl; };
    // The time limit is exclusive: 499 ms apart is a pair, 500 is not. Each axis may differ by up
    // to 2 either way. Across the wrap, 0xffffff00 to 0xf3 is 0x100 + 0xf3 = 499 ms, and 0xf4
    // makes it 500.
    const Case cases[] = {
        {1000, 1499, 0, 0, true},   {1000, 1500, 0, 0, false}, {1000, 1000, 0, 0, true},
        {1000, 1100, 2, 2, true},   {1000, 1100, -2, -2, true}, {1000, 1100, 3, 0, false},
        {1000, 1100, 0, -3, false}, {1000, 1700, 0, 0, false},
        // The server's time stamps wrap at 2^32 ms.
        {0xffffff00u, 0x000000f3u, 0, 0, true}, {0xffffff00u, 0x000000f4u, 0, 0, false},
        // A time stamp going back is no double-click.
        {1000, 999, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh rule for each case, so that no press of the case before can pair with this one's
        // first.
        DoubleClickRule r;
        EXPECT_FALSE(r.press(kLeftButton, c.t0, 100, 100));
        EXPECT_EQ(r.press(kLeftButton, c.t1, 100 + c.dx, 100 + c.dy), c.dbl)
            << c.t0 << " " << c.t1 << " " << c.dx << "," << c.dy;
    }
}

// A completed pair is forgotten. The third press comes only 100 ms after the second, within the
// limits, yet it counts as a first press, and the fourth pairs with it.
TEST(DoubleClickRule, ThirdPressStartsAfresh) {
    DoubleClickRule r;
    EXPECT_FALSE(r.press(kLeftButton, 0, 5, 5));
    EXPECT_TRUE(r.press(kLeftButton, 100, 5, 5));
    EXPECT_FALSE(r.press(kLeftButton, 200, 5, 5));
    EXPECT_TRUE(r.press(kLeftButton, 300, 5, 5));
}

TEST(DoubleClickRule, AFailedPairCountsItsSecondPressAsAFirst) {
    DoubleClickRule r;
    EXPECT_FALSE(r.press(kLeftButton, 0, 5, 5));
    EXPECT_FALSE(r.press(kLeftButton, 700, 5, 5));
    // 200 ms after the second press but 900 after the first, so it can only have paired with the
    // second.
    EXPECT_TRUE(r.press(kLeftButton, 900, 6, 6));
}

TEST(DoubleClickRule, AnotherButtonBreaksThePairAndIsNeverOne) {
    for (int other : {kRightButton, kMiddleButton, kXButton1, kXButton2}) {
        DoubleClickRule r;
        EXPECT_FALSE(r.press(kLeftButton, 0, 5, 5));
        EXPECT_FALSE(r.press(other, 50, 5, 5));
        // Only 100 ms after the first left press and in the same place: without the other button
        // between them these two would be a pair.
        EXPECT_FALSE(r.press(kLeftButton, 100, 5, 5)) << other;
        EXPECT_FALSE(r.press(other, 150, 5, 5));
        EXPECT_FALSE(r.press(other, 200, 5, 5)) << "a right double-click is two right presses";
    }
}

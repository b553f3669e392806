/*
 * Pins down three conversions with small tables of literals: lenient text to double, double to an
 * integer within given bounds, and integer to decimal text. Rows do not depend on each other, and
 * a failing table row prints its own input.
 */
#include "settings/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plx;

TEST(LenientNumber, ReadsTheLeadingNumber) {
    struct Case { const char* text; double value; };
    // A sign or an e counts only when digits follow: "--5" is 0 and "1e" is 1.
    const Case cases[] = {
        {" 2 5", 25},  {"12abc", 12}, {"7.5", 7.5},  {"3-4", 3},   {"abc", 0},   {"", 0},
        {"-7", -7},    {" 3 5", 35},  {"12.5", 12.5}, {"-0.5", -0.5}, {"2.51", 2.51},
        {"\t1\n2", 12}, {"1.2.3", 1.2}, {".5", 0.5},  {"-.5", -0.5}, {"+8", 8},   {"-", 0},
        {"--5", 0},    {"1e3", 1000},  {"1e", 1},    {"2e+x", 2},  {"5 e 2", 500}, {"1,5", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(lenientNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LenientNumber, HugeExponentsDoNotThrowOrWrap) {
    EXPECT_TRUE(std::isinf(lenientNumber("1e400")));
    EXPECT_GT(lenientNumber("1e400"), 0);
    EXPECT_EQ(lenientNumber("1e-400"), 0.0);
    EXPECT_TRUE(std::isinf(lenientNumber("-1e99999999999")));
}

TEST(NearestInteger, HalvesGoToEvenAndRangeIsClamped) {
    struct Case { double v; int64_t expected; };
    // NaN compares false with both bounds, so clamping alone would not bring it to 0.
    const Case cases[] = {{12.5, 12}, {13.5, 14}, {-0.5, 0}, {2.51, 3}, {-2.5, -2}, {7.5, 8},
                          {6.5, 6},   {32767.4, 32767}, {99999, 32767}, {-99999, -32768},
                          {HUGE_VAL, 32767}, {-HUGE_VAL, -32768}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(nearestInteger(c.v, -32768, 32767), c.expected) << c.v;
    // The bounds come from the caller, so the same rounding serves a 0 to 255 range.
    EXPECT_EQ(nearestInteger(300, 0, 255), 255);
    EXPECT_EQ(nearestInteger(-3, 0, 255), 0);
}

TEST(DecimalText, IsPlain) {
    EXPECT_EQ(decimalText(-15), "-15");
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(16711680), "16711680");
    EXPECT_EQ(decimalText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

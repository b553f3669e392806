/*
 * Checks the conversions between stored text and numbers: text is read leniently into a double, a
 * double is rounded and clamped to an integer range, and an integer is written as plain decimal.
 * The parsing tests go from short everyday texts to extreme exponents and very long digit strings.
 * One test sends such texts through a SettingsStore over an in-memory registry, so that parsing,
 * rounding and the 16-bit clamp are seen working together.
 */
#include "settings/numText.h"

#include "settings/memoryRegistry.h"
#include "tests/support/balls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace plx;
using plx::test::bitsOf;

TEST(LenientNumber, ReadsTheLeadingNumber) {
    struct Case { const char* text; double value; };
    // Blanks, tabs and newlines are skipped even inside a number, so " 2 5" is 25. Reading stops
    // at the first character that cannot continue the number: "1.2.3" gives 1.2, and an e with no
    // digit after it is dropped, so "2e+x" is 2.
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
    // This exponent does not fit in 32 bits, so it has to saturate. isinf accepts either sign; the
    // sign is checked bit by bit in the next test.
    EXPECT_TRUE(std::isinf(lenientNumber("-1e99999999999")));
}

namespace {
// n must not be negative: the cast would turn it into a huge length.
std::string zeros(int n) { return std::string(static_cast<size_t>(n), '0'); }
}  // namespace

// Bit for bit, so that the sign of a zero counts.
TEST(LenientNumber, UnderflowOverflowAndWholeExponents) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { std::string text; double value; };
    // The range can be judged only after digits and exponent are combined: a 1 with 400 zeros
    // overflows alone, yet with e-400 it is exactly 1. Near zero, "2e-324" is under half the
    // smallest denormal (about 4.94e-324) and rounds to 0, while "5e-324" rounds to that denormal.
    const Case cases[] = {
        // Too small to hold: zero, with the sign of the text.
        {"0." + zeros(400) + "1", 0.0},
        {"-0." + zeros(400) + "1", -0.0},
        {" - 0 . " + zeros(400) + "7", -0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2e-324", 0.0},
        {"5e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"1e-99999999999999999999999", 0.0},
        {"-1e-99999999999999999999999", -0.0},
        {"-0", -0.0},
        {"-0.000", -0.0},
        {"0", 0.0},
        // Too large: infinity with its sign.
        {"1e400", inf},
        {"-1e400", -inf},
        {"1" + zeros(400), inf},
        {"-1" + zeros(309), -inf},
        {"1.8e308", inf},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1e99999999999999999999999", inf},
        // The exponent is read whole, leading zeros and all.
        {"1e00000001", 10},
        {"2e-00000001", 0.2},
        {"1e+0005", 100000},
        {"1e" + zeros(60) + "2", 100},
        {"1e-" + zeros(60) + "1", 0.1},
        {"1e00000001x", 10},
        {" 1 e 0 0 3", 1000},
        {"- 0 . 0 0 1 e 3", -1},
        {"5e-1", 0.5},
        {"12.50e1", 125},
        // The digits and the exponent balance each other.
        {"1" + zeros(400) + "e-400", 1},
        {"0." + zeros(400) + "1e401", 1},
        {"0.000001e6", 1},
        {"1000e-3", 1},
        {"00012", 12},
        // Long mantissas round once, to the nearest double.
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"9007199254740993", 9007199254740992.0},  // halfway: to the even neighbour
        {"9007199254740993.0000000000000000000001", 9007199254740994.0},
    };
    for (const Case& c : cases) {
        const double got = lenientNumber(c.text);
        EXPECT_EQ(bitsOf(got), bitsOf(c.value))
            << '"' << (c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text) << "\" gave " << got
            << ", expected " << c.value;
    }
}

// What stored texts of these kinds become through the settings store.
TEST(LenientNumber, StoredTextsReadAsTheirLeadingNumber) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    const std::string name = std::string(settingsRoot) + "MAX_MAL";
    struct Case { std::string text; int16_t count; };
    // "25e-00000001" is 2.5, and the half goes to the even 2. 3e4 still fits in 16 bits, while 3e5
    // is clamped to 32767.
    const Case cases[] = {{"0." + zeros(400) + "1", 0}, {"-0." + zeros(400) + "1", 0}, {"1e00000001", 10},
                          {"2e-00000001", 0}, {"25e-00000001", 2}, {"1e-400", 0}, {"3e0000000000000000004", 30000}, {"3e0000000000000000005", 32767}};
    for (const Case& c : cases) {
        reg.values[name] = c.text;
        EXPECT_EQ(store.getBallCount(), c.count) << c.text.substr(0, 40);
        EXPECT_EQ(reg.values[name], c.text) << "a read leaves the stored text alone";
    }
}

TEST(NearestInteger, HalvesGoToEvenAndRangeIsClamped) {
    struct Case { double v; int64_t expected; };
    // Adding a half and truncating would give 13 for 12.5. Infinities stop at the bound on their
    // side; NaN has no side and gives 0.
    const Case cases[] = {{12.5, 12}, {13.5, 14}, {-0.5, 0}, {2.51, 3}, {-2.5, -2}, {7.5, 8},
                          {6.5, 6},   {32767.4, 32767}, {99999, 32767}, {-99999, -32768},
                          {HUGE_VAL, 32767}, {-HUGE_VAL, -32768}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(nearestInteger(c.v, -32768, 32767), c.expected) << c.v;
    EXPECT_EQ(nearestInteger(300, 0, 255), 255);
    EXPECT_EQ(nearestInteger(-3, 0, 255), 0);
}

TEST(DecimalText, IsPlain) {
    EXPECT_EQ(decimalText(-15), "-15");
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(16711680), "16711680");
    // The minimum has no positive int32_t counterpart, so negating it before writing the digits
    // would overflow.
    EXPECT_EQ(decimalText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

/*
 * Runs SettingsStore on an in-memory registry and checks both the numbers it returns and the exact
 * reads and writes it makes, taken from the registry's log. A missing value gives the default and
 * stores it, an unreadable one gives the default and stores nothing, and a readable text is
 * parsed, rounded and clamped but left as it was. The getters() table lets one test body run over
 * the typed settings. Each registry is declared before the store that refers to it, so it outlives
 * the store.
 */
#include "settings/mdlProperty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/memoryRegistry.h"

using namespace plx;

namespace {

// The root is spelled out instead of taken from settingsRoot, so the expected names do not move
// along if that constant changes.
std::string full(const char* name) { return std::string("HKCU\\Software\\VESK\\PLX\\") + name; }
std::string R(const char* name) { return "R " + full(name); }
// Builds the log entry of one write: W("MAX_MAL", "20") is "W ", the full name, then "=20".
std::string W(const char* name, const char* text) { return "W " + full(name) + "=" + text; }

// One typed getter, seen as a number, with its value name and default.
struct Getter {
    const char* name;
    // The text a fresh profile must hold after the first read, kept apart from the number so that
    // both the stored form and the returned value are checked.
    const char* defaultText;
    int64_t defaultValue;
    // Widened to 64 bits so that getters of different integer types fit one table and their limits
    // compare exactly.
    std::function<int64_t(SettingsStore&)> get;
};

// Built on the first call and shared by reference afterwards; the tests only read it.
const std::vector<Getter>& getters() {
    static const std::vector<Getter> g = {
        {"MAX_MAL", "20", 20, [](SettingsStore& s) { return int64_t(s.getBallCount()); }},
        {"SIZE_MAL", "400", 400, [](SettingsStore& s) { return int64_t(s.getBallSize()); }},
        {"SPEED_MAL", "15", 15, [](SettingsStore& s) { return int64_t(s.getBallSpeed()); }},
        {"COLOR_FON", "16711680", 16711680, [](SettingsStore& s) { return int64_t(s.getBackColor()); }},
        {"SIZE_RANDOM", "1", 1, [](SettingsStore& s) { return int64_t(s.getRandomSize()); }},
    };
    return g;
}

}  // namespace

// Settings already stored are found only under this exact key, so a changed root would make each
// of them read as missing.
TEST(SettingsStore, RootIsTheUserKeyOfThePlxSettings) {
    EXPECT_STREQ(settingsRoot, "HKCU\\Software\\VESK\\PLX\\");
}

TEST(SettingsStore, ValueNameIsWhatFollowsTheRootAndNothingOutsideIt) {
    const std::string root = settingsRoot;
    const struct {
        std::string fullName, name;
    } cases[] = {
        {root + "MAX_MAL", "MAX_MAL"},
        {root + "A", "A"},
        {root, ""},                                  // the key itself names no value
        {"HKCU\\Software\\VESK\\PLXMAX_MAL", ""},  // one separator short
        {"HKCU\\Software\\Other\\MAX_MAL", ""},
        {"MAX_MAL", ""},
        {"", ""},
    };
    // The whole root, its last separator included, must come first; anything else gives an empty
    // name, as the root alone does.
    for (const auto& c : cases) EXPECT_EQ(valueName(c.fullName), c.name) << c.fullName;
}

TEST(SettingsStore, FreshProfileGivesEachDefaultAndStoresItsText) {
    for (const Getter& g : getters()) {
        MemoryRegistry reg;
        SettingsStore store(reg);
        EXPECT_EQ(g.get(store), g.defaultValue) << g.name;
        // The size is checked first because operator[] on the next line would itself add an entry
        // for a missing name.
        ASSERT_EQ(reg.values.size(), 1u) << g.name;
        EXPECT_EQ(reg.values[full(g.name)], g.defaultText) << g.name;
        // The order matters: the read comes first, and only its finding nothing leads to the
        // write.
        const std::vector<std::string> expected = {R(g.name), W(g.name, g.defaultText)};
        EXPECT_EQ(reg.log, expected) << g.name;

        // Once stored, the next read finds it and writes nothing.
        reg.log.clear();
        EXPECT_EQ(g.get(store), g.defaultValue) << g.name;
        EXPECT_EQ(reg.log, std::vector<std::string>{R(g.name)}) << g.name;
    }
}

// Texts that are empty, not numeric or out of range still count as present, so a read must not
// replace them with the default.
TEST(SettingsStore, ReadNeverOverwritesAReadableValue) {
    const char* texts[] = {"abc", "", " 3 5", "12.5", "-7", "99999999", "0", "1e"};
    for (const Getter& g : getters()) {
        for (const char* text : texts) {
            // A new registry for each text keeps the log down to the single read expected below.
            MemoryRegistry reg;
            reg.values[full(g.name)] = text;
            SettingsStore store(reg);
            (void)g.get(store);
            EXPECT_EQ(reg.values[full(g.name)], text) << g.name << " \"" << text << '"';
            EXPECT_EQ(reg.values.size(), 1u);
            EXPECT_EQ(reg.log, std::vector<std::string>{R(g.name)}) << g.name << " \"" << text << '"';
        }
    }
}

// Blanks, tabs and line feeds are skipped even between digits, so " 3 5" is 35 and "\t4\n2" is 42.
// Parsing stops at the first character that cannot continue the number: "12abc" is 12 and "3-4" is
// 3. Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14.
TEST(SettingsStore, StoredTextsReadAsTheirLeadingNumberRoundedHalfToEven) {
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {" 3 5", 35}, {"12abc", 12}, {"abc", 0}, {"", 0},    {"-7", -7},  {"12.5", 12},
        {"13.5", 14}, {"-0.5", 0},   {"2.51", 3}, {"3-4", 3}, {"7.5", 8},  {"\t4\n2", 42},
    };
    for (const Case& c : cases) {
        MemoryRegistry reg;
        // The same text goes into four values because their getters must read it alike.
        // SIZE_RANDOM has its own test below, since its range of 0 to 255 has no place for -7.
        reg.values[full("MAX_MAL")] = c.text;
        reg.values[full("SIZE_MAL")] = c.text;
        reg.values[full("SPEED_MAL")] = c.text;
        reg.values[full("COLOR_FON")] = c.text;
        SettingsStore store(reg);
        EXPECT_EQ(store.getBallCount(), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(store.getBallSize(), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(store.getBallSpeed(), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(store.getBackColor(), c.expected) << '"' << c.text << '"';
    }
}

// The setting is a number and not a yes or no: 2 and 255 come back unchanged, and halves round to
// even here too, 0.5 to 0 and 1.5 to 2.
TEST(SettingsStore, RandomSizeReadsAnyByteValue) {
    struct Case { const char* text; int expected; };
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"255", 255}, {"0.5", 0}, {"1.5", 2}, {"x", 0}};
    for (const Case& c : cases) {
        MemoryRegistry reg;
        reg.values[full("SIZE_RANDOM")] = c.text;
        SettingsStore store(reg);
        EXPECT_EQ(store.getRandomSize(), c.expected) << '"' << c.text << '"';
    }
}

TEST(SettingsStore, SettersStorePlainDecimalTextThatReadsBack) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    store.setBallSpeed(-15);
    store.setRandomSize(0);
    store.setBackColor(255);
    store.setBallCount(32767);
    store.setBallSize(-32768);
    const std::vector<std::string> expected = {
        W("SPEED_MAL", "-15"), W("SIZE_RANDOM", "0"), W("COLOR_FON", "255"),
        W("MAX_MAL", "32767"), W("SIZE_MAL", "-32768")};
    // Compared before the getters run, since each read would add its own entry. The setters write
    // without reading first.
    EXPECT_EQ(reg.log, expected);
    EXPECT_EQ(store.getBallSpeed(), -15);
    EXPECT_EQ(store.getRandomSize(), 0);
    EXPECT_EQ(store.getBackColor(), 255);
    EXPECT_EQ(store.getBallCount(), 32767);
    EXPECT_EQ(store.getBallSize(), -32768);

    // The lowest 32-bit value has no positive counterpart, so it checks that the sign survives
    // both the formatting and the parsing.
    store.setBackColor(INT32_MIN);
    EXPECT_EQ(reg.values[full("COLOR_FON")], "-2147483648");
    EXPECT_EQ(store.getBackColor(), INT32_MIN);
    store.setRandomSize(255);
    EXPECT_EQ(reg.values[full("SIZE_RANDOM")], "255");
    store.setBallCount(0);
    EXPECT_EQ(reg.values[full("MAX_MAL")], "0");
}

TEST(SettingsStore, NothingIsCachedBetweenCalls) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 20);
    // Changed directly in the registry, past the store, so the 5 below can only come from a new
    // read. No RepeatedReads scope is open here.
    reg.values[full("MAX_MAL")] = "5";
    EXPECT_EQ(store.getBallCount(), 5);
    store.setBallCount(9);
    EXPECT_EQ(store.getBallCount(), 9);
}

TEST(SettingsStore, GenericPairUsesTheFullNameAsGiven) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    // This pair does not put the root in front of the name; the typed getters use names that
    // already carry it.
    EXPECT_EQ(store.readSetting("A\\B", "dflt"), "dflt");
    EXPECT_EQ(reg.values["A\\B"], "dflt");
    store.writeSetting("A\\B", "hello");
    EXPECT_EQ(store.readSetting("A\\B", "dflt"), "hello");
    // An existing empty value is a value: it is returned, not replaced by the default.
    reg.values["E"] = "";
    EXPECT_EQ(store.readSetting("E", "dflt"), "");
    EXPECT_EQ(reg.values["E"], "");
}

// A failed read does not mean that nothing is stored. Writing the default here would replace the
// user's 77.
TEST(SettingsStore, UnreadableValueGivesTheDefaultWithoutWritingIt) {
    for (const Getter& g : getters()) {
        MemoryRegistry reg;
        reg.values[full(g.name)] = "77";
        reg.unreadable[full(g.name)] = true;
        SettingsStore store(reg);
        EXPECT_EQ(g.get(store), g.defaultValue) << g.name;
        EXPECT_EQ(reg.log, std::vector<std::string>{R(g.name)}) << g.name;
        EXPECT_EQ(reg.values[full(g.name)], "77") << g.name;
    }
}

TEST(SettingsStore, MissingValueIsWrittenBackButUnreadableIsNot) {
    MemoryRegistry reg;
    reg.unreadable[full("SIZE_MAL")] = true;
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 20);
    EXPECT_EQ(store.getBallSize(), 400);
    const std::vector<std::string> expected = {R("MAX_MAL"), W("MAX_MAL", "20"), R("SIZE_MAL")};
    EXPECT_EQ(reg.log, expected);
    // count() is used because operator[] would create the very entry whose absence is checked.
    EXPECT_EQ(reg.values.count(full("SIZE_MAL")), 0u);
}

TEST(SettingsStore, FailedWritesAreSilent) {
    MemoryRegistry reg;
    reg.failWrites = true;
    SettingsStore store(reg);
    // Every read on a store that cannot be written gives the defaults, on every call.
    for (int round = 0; round < 2; ++round) {
        // Nothing was stored in the first round, so the second finds the values missing again and
        // must still give the defaults.
        EXPECT_EQ(store.getBallCount(), 20);
        EXPECT_EQ(store.getBallSize(), 400);
        EXPECT_EQ(store.getBallSpeed(), 15);
        EXPECT_EQ(store.getBackColor(), 16711680);
        EXPECT_EQ(store.getRandomSize(), 1);
    }
    EXPECT_NO_THROW(store.setBallCount(3));
    EXPECT_NO_THROW(store.writeSetting(full("X"), "y"));
    EXPECT_TRUE(reg.values.empty());
    EXPECT_EQ(store.getBallCount(), 20);

    // A failed write leaves what was there.
    reg.values[full("MAX_MAL")] = "8";
    store.setBallCount(3);
    EXPECT_EQ(store.getBallCount(), 8);
    // The registry logs a write even when it fails, so the attempt to store 3 stands just before
    // the read that still finds 8.
    EXPECT_EQ(reg.log.back(), R("MAX_MAL"));
    EXPECT_EQ(reg.log[reg.log.size() - 2], W("MAX_MAL", "3"));
}

// Values past a limit stop at it and do not wrap: 256 in SIZE_RANDOM gives 255, not 0, and 40000
// in MAX_MAL gives 32767. 32767.4 rounds to 32767 and so fits.
TEST(SettingsStore, OutOfRangeTextsAreClampedIntoTheTypeAndLeftStored) {
    struct Case { const char* name; const char* text; int64_t expected; };
    const Case cases[] = {
        {"MAX_MAL", "40000", 32767},         {"MAX_MAL", "-40000", -32768},
        {"MAX_MAL", "32767.4", 32767},       {"MAX_MAL", "-32768", -32768},
        {"SIZE_MAL", "99999999999", 32767},  {"SPEED_MAL", "-32769", -32768},
        {"COLOR_FON", "3000000000", INT32_MAX}, {"COLOR_FON", "-3000000000", INT32_MIN},
        {"SIZE_RANDOM", "300", 255},         {"SIZE_RANDOM", "-1", 0},
        {"SIZE_RANDOM", "256", 255},
    };
    for (const Case& c : cases) {
        MemoryRegistry reg;
        reg.values[full(c.name)] = c.text;
        SettingsStore store(reg);
        // The 0 stays if no getter has the name. That matches the result expected for "-1", so the
        // log check below is what proves the read took place.
        int64_t got = 0;
        for (const Getter& g : getters())
            if (std::string(g.name) == c.name) got = g.get(store);
        EXPECT_EQ(got, c.expected) << c.name << " \"" << c.text << '"';
        EXPECT_EQ(reg.values[full(c.name)], c.text) << c.name;
        EXPECT_EQ(reg.log, std::vector<std::string>{R(c.name)}) << c.name << " \"" << c.text << '"';
    }
}

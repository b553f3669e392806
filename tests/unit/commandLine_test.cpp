// The Linux program's command line: the window order, the options as settings texts through
// the store's own reading and clamps, colour texts, and the lines that are usage errors.
#include "app/commandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/memoryRegistry.h"
#include "settings/overrideRegistry.h"

using namespace plx;

namespace {
// A failed parse is reported with its reason but does not stop the test, since EXPECT_TRUE carries
// on: the caller then checks whatever the result holds. Lines that should fail call
// parseCommandLine themselves.
CommandLine parsed(const std::vector<std::string>& args) {
    CommandLine cl;
    std::string error;
    EXPECT_TRUE(parseCommandLine(args, cl, error)) << error;
    return cl;
}
}  // namespace

TEST(CommandLine, WindowOrderGivenWindowThenRootThenOwn) {
    struct Case { std::vector<std::string> args; Target target; unsigned long id; };
    // One dash or two, and a value in the next argument or after an equals sign, must come to the
    // same. Ids are read as hex or decimal: 0x2a is 2 * 16 + 10 = 42. Without a given window the
    // id stays 0, for the root too.
    const Case cases[] = {
        {{}, Target::OwnWindow, 0},
        {{"--count", "5"}, Target::OwnWindow, 0},
        {{"--root"}, Target::Root, 0},
        {{"-root"}, Target::Root, 0},
        {{"--window-id", "0x1200007"}, Target::GivenWindow, 0x1200007},
        {{"-window-id", "4711"}, Target::GivenWindow, 4711},
        {{"--window-id=0x2a"}, Target::GivenWindow, 42},
        // The settings tool's preview passes both: the window wins, in either order.
        {{"--root", "--window-id", "0x400001"}, Target::GivenWindow, 0x400001},
        {{"--window-id", "0x400001", "--root"}, Target::GivenWindow, 0x400001},
    };
    for (const Case& c : cases) {
        const CommandLine cl = parsed(c.args);
        // Compared as ints so that a failure prints plain numbers.
        EXPECT_EQ(static_cast<int>(cl.target), static_cast<int>(c.target)) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.windowId, c.id) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, EachOptionReachesItsSettingThroughTheStoreWithItsClamp) {
    struct Case { std::vector<std::string> args; const char* name; int64_t value; };
    // Numbers are read leniently, so "12abc" gives 12 and "x" gives 0 rather than a usage error.
    // Colours keep red in the lowest byte and blue in the third: #123456 becomes 0x563412. A
    // three-digit colour doubles each digit, so #f80 is ff, 88, 00 and becomes 0x0088ff. Of two
    // opposite switches the last one wins.
    const Case cases[] = {
        {{"--count", "1e9"}, "MAX_MAL", 32767},
        {{"-count=-5"}, "MAX_MAL", -5},
        {{"--count", "12abc"}, "MAX_MAL", 12},
        {{"--count=2.5"}, "MAX_MAL", 2},  // halves to even
        {{"--size", "99999"}, "SIZE_MAL", 32767},
        {{"--size", "-1e9"}, "SIZE_MAL", -32768},
        {{"--speed", " 7"}, "SPEED_MAL", 7},
        {{"--speed=x"}, "SPEED_MAL", 0},
        {{"--background", "#ff0000"}, "COLOR_FON", 255},
        {{"--background", "#0000FF"}, "COLOR_FON", 16711680},
        {{"--background=#123456"}, "COLOR_FON", 0x563412},
        {{"--background", "#f80"}, "COLOR_FON", 0x0088ff},
        {{"--background", "255"}, "COLOR_FON", 255},
        {{"--background", "1e10"}, "COLOR_FON", 2147483647},
        {{"--random-size"}, "SIZE_RANDOM", 1},
        {{"--no-random-size"}, "SIZE_RANDOM", 0},
        {{"--random-size", "--no-random-size"}, "SIZE_RANDOM", 0},
    };
    for (const Case& c : cases) {
        const CommandLine cl = parsed(c.args);
        MemoryRegistry file;
        // No case expects 3, so a number taken from the backend instead of the command line would
        // show up as a mismatch.
        file.values[std::string(settingsRoot) + c.name] = "3";  // what a stored value would say
        OverrideRegistry reg(file, cl.settings);
        SettingsStore store(reg);
        const std::string n = c.name;
        // The setting's name picks the getter. A name not listed here falls through to the random
        // size, so a case for another setting needs its own branch.
        const int64_t v = n == "MAX_MAL" ? store.getBallCount()
                        : n == "SIZE_MAL" ? store.getBallSize()
                        : n == "SPEED_MAL" ? store.getBallSpeed()
                        : n == "COLOR_FON" ? store.getBackColor()
                                           : int64_t(store.getRandomSize());
        EXPECT_EQ(v, c.value) << ::testing::PrintToString(c.args);
        // Given on the command line: never stored, the stored text untouched.
        EXPECT_EQ(file.values[std::string(settingsRoot) + c.name], "3") << ::testing::PrintToString(c.args);
        // Reads through the registry are logged as well, so an empty log means that the getter did
        // not even ask the backend for this setting.
        EXPECT_TRUE(file.log.empty()) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, OptionsNotGivenComeFromTheBackend) {
    const CommandLine cl = parsed({"--count", "7"});
    MemoryRegistry file;
    OverrideRegistry reg(file, cl.settings);
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 7);
    // The backend starts empty, so this is the store's own default, and asking for it also writes
    // it to the backend, as the last check shows.
    EXPECT_EQ(store.getBallSpeed(), 15);
    // Looked up with count, because indexing the map would create the entry that must not be
    // there.
    EXPECT_EQ(file.values.count(std::string(settingsRoot) + "MAX_MAL"), 0u);
    EXPECT_EQ(file.values[std::string(settingsRoot) + "SPEED_MAL"], "15");
}

// The last background given wins whichever form it has: a name drops the number set before it, and
// a number clears the name, so the two are never both left set.
TEST(CommandLine, ColourNamesAreLeftToTheShell) {
    const CommandLine cl = parsed({"--background", "#00ff00", "--background", "dark slate gray"});
    EXPECT_EQ(cl.backgroundName, "dark slate gray");
    EXPECT_EQ(cl.settings.count("COLOR_FON"), 0u);
    const CommandLine back = parsed({"--background", "navy", "--background", "#000"});
    EXPECT_EQ(back.backgroundName, "");
    EXPECT_EQ(back.settings.at("COLOR_FON"), "0");
}

TEST(CommandLine, TicksAndDisplay) {
    const CommandLine cl = parsed({"--ticks", "1000", "-display", ":7"});
    EXPECT_EQ(cl.ticks, 1000);
    EXPECT_EQ(cl.display, ":7");
    // Without the option ticks is -1, which cannot be mistaken for a given value because a
    // negative count is refused as a usage error.
    EXPECT_EQ(parsed({}).ticks, -1);
}

TEST(CommandLine, BadLinesAreUsageErrorsWithAReason) {
    // Among these are options missing their value, switches given one, an id of 0, an id that
    // needs 33 bits, and a colour with neither three nor six digits.
    const std::vector<std::vector<std::string>> bad = {
        {"--count"},               {"--bogus"},           {"plain"},
        {"-"},                     {"--window-id", "x"},  {"--window-id", "0"},
        {"--window-id", "-5"},     {"--window-id=0x1ffffffff"},
        {"--ticks", "-1"},         {"--ticks", "1.5"},    {"--ticks="},
        {"--root=1"},              {"--random-size=0"},   {"--background", "#12"},
        {"--background", "#gggggg"}, {"--background", ""}, {"--size"},
    };
    for (const auto& args : bad) {
        CommandLine cl;
        // Differs from the default of -1, so a parse that reset the result before failing would be
        // noticed too.
        cl.ticks = 99;
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, cl, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(cl.ticks, 99) << "a failed parse leaves the result alone";
    }
}

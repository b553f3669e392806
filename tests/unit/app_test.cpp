// Mode selection from the command line and the embedding of the preview.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/mdlMain.h"
#include "app/mdlProsmotr.h"

using namespace plx;

namespace {
// Turns a mode into text, so that a failed EXPECT_STREQ prints "screen" against "options" instead
// of raw enum values.
const char* name(Mode m) {
    switch (m) {
    case Mode::Screen: return "screen";
    case Mode::Preview: return "preview";
    case Mode::Options: return "options";
    }
    return "?";
}
}  // namespace

// Anything but a slash followed by s or p, in either case, falls back to Options. "/ps" is a
// preview because its third character is never looked at, while " /s" fails because the blank
// moves the slash out of first place.
TEST(SelectMode, OnlyTheFirstTwoCharactersCountWithoutRegardToCase) {
    struct Case { const char* arg; Mode mode; };
    const Case cases[] = {
        {"/s", Mode::Screen},      {"/S", Mode::Screen},       {"/sx", Mode::Screen},
        {"/s 1234", Mode::Screen}, {"/p 1234", Mode::Preview}, {"/P:1234", Mode::Preview},
        {"/p 12ab", Mode::Preview}, {"/p", Mode::Preview},     {"/P", Mode::Preview},
        {"/ps", Mode::Preview},    {"", Mode::Options},        {"/c", Mode::Options},
        {"/c:1234", Mode::Options}, {"s", Mode::Options},      {"/", Mode::Options},
        {"p", Mode::Options},      {" /s", Mode::Options},     {"-s", Mode::Options},
        {"\\s", Mode::Options},    {"/x", Mode::Options},      {"ss", Mode::Options},
    };
    for (const Case& c : cases) EXPECT_STREQ(name(selectMode(c.arg)), name(c.mode)) << '"' << c.arg << '"';
}

TEST(PreviewHandle, NumberFromTheFourthCharacterOn) {
    struct Case { const char* arg; int32_t handle; };
    const Case cases[] = {
        {"/p 1234", 1234},    {"/P:1234", 1234},   {"/p 12ab", 12},   {"/p", 0},
        {"/p ", 0},           {"/p 0", 0},         {"/p1234", 234},   {"/p  77", 77},
        {"/p 12.5", 12},      {"/p 13.5", 14},     {"/p -5", -5},     {"/p abc", 0},
        {"/p 2147483647", INT32_MAX},   {"/p -2147483648", INT32_MIN},
        {"/p 99999999999", INT32_MAX},  {"/p -99999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(previewHandle(c.arg), c.handle) << '"' << c.arg << '"';
}

// Hosts may print a handle unsigned: the numbers up to 4294967295 keep their low 32 bits, the
// signed and the unsigned form of one handle give the same value, and only numbers beyond both
// ranges are clamped (to a value that names no window).
TEST(PreviewHandle, UnsignedAndSignExtendedFormsNameTheSameHandle) {
    // Rounding comes before the range check: 4294967295.4 rounds to 4294967295 and wraps to -1,
    // but 4294967295.5 rounds to 4294967296, just out of range, and is clamped. Wrapping subtracts
    // 4294967296, so 3000000000 becomes -1294967296.
    struct Case { const char* arg; int32_t handle; };
    const Case cases[] = {
        {"/p 2147483648", INT32_MIN},   {"/p 3000000000", -1294967296},  {"/p -1294967296", -1294967296},
        {"/p 4294967295", -1},          {"/p -1", -1},                   {"/p 4294901866", -65430},
        {"/p -65430", -65430},          {"/p 4294967294.5", -2},         {"/p 4294967295.4", -1},
        {"/p 4294967295.5", INT32_MAX}, {"/p 4294967296", INT32_MAX},    {"/p -2147483649", INT32_MIN},
        {"/p 1e10", INT32_MAX},         {"/p -1e300", INT32_MIN},        {"/p 1e300", INT32_MAX},
        {"/p:3000000000x", -1294967296},
    };
    for (const Case& c : cases) EXPECT_EQ(previewHandle(c.arg), c.handle) << '"' << c.arg << '"';
}

// The rows sit on both sides of each limit. One below INT32_MIN must clamp to INT32_MIN; keeping
// its low 32 bits would give INT32_MAX instead.
TEST(WindowHandle, LowThirtyTwoBitsInsideTheSignedAndUnsignedRangesClampedOutside) {
    struct Case { int64_t n; int32_t handle; };
    const Case cases[] = {
        {0, 0},                      {1234, 1234},               {INT32_MAX, INT32_MAX},
        {int64_t{INT32_MAX} + 1, INT32_MIN}, {UINT32_MAX, -1},   {int64_t{UINT32_MAX} + 1, INT32_MAX},
        {INT64_MAX, INT32_MAX},      {-1, -1},                   {INT32_MIN, INT32_MIN},
        {int64_t{INT32_MIN} - 1, INT32_MIN}, {INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(windowHandle(c.n), c.handle) << c.n;
    // Each n has bit 31 set and fits 32 bits, so subtracting 2^32 gives its signed form:
    // 0xFFFF006A is 4294901866 and pairs with -65430.
    for (int64_t n : {int64_t{1} << 31, int64_t{3000000000}, int64_t{0xFFFF006A}, int64_t{UINT32_MAX}})
        EXPECT_EQ(windowHandle(n), windowHandle(n - (int64_t{1} << 32))) << n;
}

namespace {
// Writes each call with its argument to log, so a test can compare the whole sequence embedPreview
// makes, order included, without a real window.
class RecordingWindow : public PreviewWindow {
public:
    void start() override { log.push_back("start"); }
    void setHeight(int twips) override { log.push_back("height " + std::to_string(twips)); }
    void setWidth(int twips) override { log.push_back("width " + std::to_string(twips)); }
    void setVisible(bool v) override { log.push_back(std::string("visible ") + (v ? "1" : "0")); }
    void setParent(int32_t h) override { log.push_back("parent " + std::to_string(h)); }
    // The result steers embedPreview: after false it sets the design height and width itself,
    // after true it leaves the size alone.
    bool fitToHost(int32_t h) override {
        log.push_back("fit " + std::to_string(h));
        return hostIsWindow;
    }
    bool namesWindow(int32_t h) const override {
        log.push_back("names " + std::to_string(h));
        return hostIsWindow;
    }
    void endProgram() override { log.push_back("end"); }
    // One flag answers both fitToHost and namesWindow, so the two can't disagree within a test.
    bool hostIsWindow = false;
    // Mutable because namesWindow is const and still has to record its call.
    mutable std::vector<std::string> log;
};
}  // namespace

// Handle 0 means no host: namesWindow isn't asked and the program doesn't end. The size is set
// only after start, and the parent only once the window is visible.
TEST(EmbedPreview, HandleZeroStartsAtTheDesignSizeShowsThenReparents) {
    RecordingWindow window;
    const int32_t h = 0;
    embedPreview(h, window);
    const std::vector<std::string> expected = {"fit 0", "start", "height 1680", "width 2295", "visible 1",
                                               "parent 0"};
    EXPECT_EQ(window.log, expected);
    RecordingWindow fromLine;
    const int32_t none = previewHandle("/p");
    embedPreview(none, fromLine);
    EXPECT_EQ(fromLine.log, expected);
}

// For an ordinary handle the window is asked first, and a false answer leads straight to
// endProgram, with no start in between.
TEST(EmbedPreview, AHandleThatNamesNoWindowEndsAtOnceWithoutAWindow) {
    for (int32_t handle : {1234, -7, INT32_MAX, INT32_MIN}) {
        RecordingWindow window;
        const int32_t h = handle;
        embedPreview(h, window);
        const std::vector<std::string> expected = {"names " + std::to_string(handle), "end"};
        EXPECT_EQ(window.log, expected) << handle;
        EXPECT_EQ(h, handle);
    }
    // The window system's pseudo-handles are no host, whatever the window system says of them.
    for (int32_t handle : {1, -1, -2, -3, 0xFFFF}) {
        RecordingWindow window;
        // Answering true proves that these values are refused by number alone; the log doesn't
        // even hold a "names" entry.
        window.hostIsWindow = true;
        const int32_t h = handle;
        embedPreview(h, window);
        EXPECT_EQ(window.log, std::vector<std::string>{"end"}) << handle;
    }
    // 0 isn't special, since it takes the route without a host. The other three lie right beside
    // refused values: 2 next to 1, -4 next to -3, 0x10000 next to 0xFFFF.
    EXPECT_FALSE(specialWindowHandle(0));
    EXPECT_FALSE(specialWindowHandle(2));
    EXPECT_FALSE(specialWindowHandle(-4));
    EXPECT_FALSE(specialWindowHandle(0x10000));
}

TEST(EmbedPreview, HandleTakenFromTheCommandLine) {
    RecordingWindow window;
    window.hostIsWindow = true;
    const int32_t h = previewHandle("/p 12ab");
    embedPreview(h, window);
    EXPECT_EQ(window.log.back(), "parent 12");
}

TEST(EmbedPreview, AHostWindowGivesItsSizeBeforeStartAndTheDesignSizeIsNotSet) {
    RecordingWindow window;
    window.hostIsWindow = true;
    const int32_t h = 4242;
    embedPreview(h, window);
    const std::vector<std::string> expected = {"names 4242", "fit 4242", "start", "visible 1", "parent 4242"};
    EXPECT_EQ(window.log, expected);
}

// Unlike previewHandle, dialogOwner requires a colon or blank at index 2, so "/c1234" names no
// owner. The bool result tells "/c:0", an owner of 0, from "/c:", which has no number. Wrapping
// and clamping match the preview's handles.
TEST(DialogOwner, SlashCWithColonOrBlankAndANumberNamesTheOwner) {
    struct Case { const char* arg; bool owned; int32_t handle; };
    const Case cases[] = {
        {"/c:1234", true, 1234},   {"/C:1234", true, 1234},  {"/c 1234", true, 1234},
        {"/c   77", true, 77},     {"/c:12ab", true, 12},    {"/c:-5", true, -5},
        {"/c:0", true, 0},         {"/c:99999999999", true, INT32_MAX},
        {"/c:3000000000", true, -1294967296}, {"/c:-1294967296", true, -1294967296},
        {"/c 4294967295", true, -1},          {"/c:4294967296", true, INT32_MAX},
        {"/c", false, 0},          {"/c:", false, 0},        {"/c ", false, 0},
        {"/c:abc", false, 0},      {"/c1234", false, 0},     {"/c-1234", false, 0},
        {"", false, 0},            {"/a", false, 0},         {"/a:1234", false, 0},
        {"/s", false, 0},          {"/p 1234", false, 0},    {"c:1234", false, 0},
        {" /c:1234", false, 0},    {"/c: -", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -99, so finding it afterwards shows that a refused argument leaves h
        // untouched.
        int32_t h = -99;
        EXPECT_EQ(dialogOwner(c.arg, h), c.owned) << '"' << c.arg << '"';
        EXPECT_EQ(h, c.owned ? c.handle : -99) << '"' << c.arg << '"';
        if (c.owned) {
            EXPECT_STREQ(name(selectMode(c.arg)), "options") << '"' << c.arg << '"';
        }
    }
}

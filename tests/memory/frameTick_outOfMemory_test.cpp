// A whole frame tick of a large field (the collision pass, its threads and the drawing's bands)
// when memory runs out in the middle of it: no tick throws, and every ball and every pixel is as
// with room to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "tests/memory/failingNew.h"
#include "tests/support/surfaces.h"

using namespace plx;

namespace {
struct Screen {
    explicit Screen(int count) : surface(400, 300, 15, kDesignBackColor) {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(count);
        reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = "1";
        reg.values[std::string(settingsRoot) + "SPEED_MAL"] = "60";
        screen.start();
        screen.useThreads(4, 0);
    }
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface;
    NullScreenHost host;
    uint64_t clock = 12345;
    FrmScreen screen{surface, host, store, [this] { return clock += 7; }};
};
}  // namespace

TEST(FrameTickOutOfMemory, EveryFailingAllocationGivesTheSameField) {
    constexpr int kTicks = 4, kCount = 2000;
    std::vector<size_t> sizes;
    {
        Screen reference(kCount);
        test::Recording r;
        for (int t = 0; t < kTicks; ++t) reference.screen.frameTick();
        sizes = r.sizes();
    }
    Screen reference(kCount);
    std::vector<BallList> balls;
    std::vector<std::vector<uint32_t>> pixels;
    for (int t = 0; t < kTicks; ++t) {
        reference.screen.frameTick();
        balls.push_back(reference.screen.balls);
        pixels.emplace_back(reference.surface.pixels(), reference.surface.pixels() + 400 * 300);
    }
    // Each allocation in turn is the first to fail (60 of them, spread over the ticks).
    const std::vector<size_t> limits = test::limitsBefore(sizes, 60);
    ASSERT_GT(limits.size(), 10u);
    int hits = 0;
    for (const size_t limit : limits) {
        SCOPED_TRACE(limit);
        Screen s(kCount);
        // One limit over all the ticks, as memory that stays short; the checks allocate nothing.
        test::Limit l(limit);
        for (int t = 0; t < kTicks; ++t) {
            bool threw = false;
            try {
                s.screen.frameTick();
            } catch (...) {
                threw = true;
            }
            ASSERT_FALSE(threw) << "tick " << t;
            ASSERT_EQ(0, std::memcmp(balls[t].data(), s.screen.balls.data(), balls[t].size() * sizeof(Ball)))
                << "tick " << t;
            ASSERT_TRUE(std::equal(pixels[t].begin(), pixels[t].end(), s.surface.pixels())) << "tick " << t;
        }
        hits += l.hit();
    }
    EXPECT_EQ(hits, static_cast<int>(limits.size())) << "every limit fails an allocation";
}

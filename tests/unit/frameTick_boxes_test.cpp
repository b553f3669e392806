// The boxes a tick hands to the window: every changed pixel inside one, and at most one box per
// ball (each ball's erase and draw share one), so a default tick makes few blits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/raster.h"
#include "screen/nullScreenHost.h"
#include "settings/memoryRegistry.h"

using namespace plx;

namespace {
bool inAny(const std::vector<PixelRect>& boxes, int x, int y) {
    for (const PixelRect& b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}
}  // namespace

TEST(TickBoxes, ADefaultTickGivesOneBoxPerBallAtMostAndCoversEveryChange) {
    for (const char* randomSize : {"1", "0"}) {
        SCOPED_TRACE(randomSize);
        MemoryRegistry reg;
        reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = randomSize;
        SettingsStore store(reg);
        RasterSurface surface(1024, 768, 15, kDesignBackColor);
        NullScreenHost host;
        uint64_t clock = 99;
        FrmScreen screen(surface, host, store, [&] { return clock += 3; });
        screen.start();
        std::vector<PixelRect> boxes;
        screen.frameTick();  // the first erase is at the centre
        surface.takeDirtyRects(boxes);
        for (int t = 0; t < 50; ++t) {
            const std::vector<uint32_t> before(surface.pixels(), surface.pixels() + 1024 * 768);
            screen.frameTick();
            surface.takeDirtyRects(boxes);
            // Balls that stand still (reflected on both axes) are drawn again too.
            ASSERT_LE(static_cast<int>(boxes.size()), lastIndex(screen.balls)) << "tick " << t;
            ASSERT_FALSE(boxes.empty());
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x)
                    if (surface.pixel(x, y) != before[static_cast<size_t>(y) * 1024 + x]) {
                        ASSERT_TRUE(inAny(boxes, x, y)) << x << "," << y << " tick " << t;
                    }
        }
    }
}

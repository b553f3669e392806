// Past 64 changed boxes the surface keeps a map of tiles: at most 256 boxes come back, they do
// not overlap, they cover every changed pixel, and a field of hundreds of balls copies far less
// than the whole window.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"

using namespace plx;

namespace {
// Sums width times height, so a pixel in two boxes would count twice. The sum equals the pixels
// copied because expectCoverOnce checks that the boxes are disjoint before it is used.
int64_t area(const std::vector<PixelRect>& boxes) {
    int64_t a = 0;
    for (const PixelRect& b : boxes) a += int64_t(b.right - b.left) * (b.bottom - b.top);
    return a;
}

// Every changed pixel in exactly one box, every box inside the surface.
void expectCoverOnce(const RasterSurface& s, const std::vector<uint32_t>& before, const std::vector<PixelRect>& boxes) {
    const int w = s.width(), h = s.height();
    std::vector<uint8_t> hits(static_cast<size_t>(w) * h, 0);
    for (const PixelRect& b : boxes) {
        // The bounds are checked before the counting loop, which would otherwise index outside
        // hits. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= w && b.bottom <= h && !b.empty());
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) ++hits[static_cast<size_t>(y) * w + x];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t k = static_cast<size_t>(y) * w + x;
            // A box may hold unchanged pixels, so 0 or 1 hit is fine here; only a changed pixel
            // must have exactly 1.
            ASSERT_LE(hits[k], 1) << "boxes overlap at " << x << "," << y;
            if (s.pixel(x, y) != before[k]) {
                ASSERT_EQ(hits[k], 1) << "changed pixel outside at " << x << "," << y;
            }
        }
}

// Copies width() pixels from each row and skips the rest of the stride, so pixel (x, y) sits at y
// * width + x, the index expectCoverOnce uses.
std::vector<uint32_t> snapshot(const RasterSurface& s) {
    std::vector<uint32_t> p;
    for (int y = 0; y < s.height(); ++y) p.insert(p.end(), s.pixels() + static_cast<size_t>(y) * s.stride(),
                                                  s.pixels() + static_cast<size_t>(y) * s.stride() + s.width());
    return p;
}
}  // namespace

TEST(RasterTiles, ThreeHundredBallsCopyWhatChanged) {
    MemoryRegistry reg;
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = "300";
    SettingsStore store(reg);
    RasterSurface surface(1920, 1080, 15, kDesignBackColor);
    NullScreenHost host;
    uint64_t clock = 5;
    FrmScreen screen(surface, host, store, [&] { return clock += 7; });
    screen.start();
    std::vector<PixelRect> boxes;
    for (int t = 0; t < 3; ++t) {  // the first ticks erase at the centre
        screen.frameTick();
        // Taking the boxes empties the surface's record, so the measured ticks below start without
        // these changes.
        surface.takeDirtyRects(boxes);
    }
    for (int t = 0; t < 5; ++t) {
        // The copy has to be made before the tick, since it is what tells changed pixels from
        // unchanged ones.
        const std::vector<uint32_t> before = snapshot(surface);
        screen.frameTick();
        surface.takeDirtyRects(boxes);
        ASSERT_LE(boxes.size(), 256u) << "tick " << t;
        expectCoverOnce(surface, before, boxes);
        // The limit is half the window: 1920 * 1080 / 2 = 1036800 pixels.
        EXPECT_LT(area(boxes), int64_t(1920) * 1080 / 2) << "tick " << t;
    }
}

TEST(RasterTiles, ScatteredChangesStayWithin256BoxesOnEverySurface) {
    // 65 marks lie just past the 64 boxes kept singly. The other cases take far more marks, odd
    // sizes, and surfaces a single pixel wide or high.
    struct Case {
        int w, h, marks;
    } const cases[] = {{1920, 1080, 65}, {1920, 1080, 3000}, {1920, 1080, 20000}, {1023, 767, 500}, {33, 31, 200}, {1, 4000, 300}, {5000, 1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.marks));
        RasterSurface s(c.w, c.h, 15, 0);
        // One unit per pixel, so the random centres below, 0 to w - 1 and 0 to h - 1, fall on the
        // surface.
        s.scale(0, 0, static_cast<float>(c.w), static_cast<float>(c.h));
        s.setDrawWidth(1);
        std::vector<PixelRect> boxes;
        // Drops whatever the setup marked, so the boxes taken later belong to the circles alone.
        s.takeDirtyRects(boxes);
        const std::vector<uint32_t> before = snapshot(s);
        std::mt19937 rng(3);
        // The fixed seed repeats the same marks on each run; the radii are 0, 1 or 2.
        for (int k = 0; k < c.marks; ++k)
            s.circle(static_cast<float>(rng() % c.w), static_cast<float>(rng() % c.h), static_cast<float>(rng() % 3), 0xFFFFFF);
        s.takeDirtyRects(boxes);
        ASSERT_LE(boxes.size(), 256u);
        expectCoverOnce(s, before, boxes);
        // Taken: the next call starts empty, in boxes again.
        s.takeDirtyRects(boxes);
        EXPECT_TRUE(boxes.empty());
        s.circle(0, 0, 0, 0x00FF00);
        s.takeDirtyRects(boxes);
        // One small mark after thousands must come back as a single box tight around it, which
        // shows that nothing of the earlier spread is left.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_LE(boxes[0].right, 2);
    }
}

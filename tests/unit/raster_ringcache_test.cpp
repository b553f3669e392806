// Rings from cached span tables against the plain scan converter: the same pixels and the same
// changed boxes for every radius, pen and position, clipped or not.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/raster.h"
#include "tests/support/surfaces.h"

using namespace plx;
using namespace plx::test;

namespace {

constexpr double kUnit = 15;


}  // namespace

TEST(RingCache, EveryRadiusPenAndPositionMatchesTheScanConverter) {
    const int styles[] = {kDrawInsideSolid, kDrawSolid, kDrawDot};
    const int widths[] = {1, 2, 3, 4, 5, 8, 13};
    // Centres inside, on and beyond each edge of a 160 x 120 surface, in pixels.
    const double centres[][2] = {{80, 60}, {0, 0}, {159, 119}, {-7, 60}, {165, 60}, {80, -9}, {80, 127},
                                 {-30, -30}, {80.4, 60.6}, {3, 118}};
    RasterSurface cached(160, 120, kUnit, 16711680), plain(160, 120, kUnit, 16711680);
    int drawn = 0;
    for (int style : styles) {
        for (int w : widths) {
            cached.setDrawStyle(style);
            plain.setDrawStyle(style);
            cached.setDrawWidth(w);
            plain.setDrawWidth(w);
            for (int r = 0; r <= 90; r += (r < 12 ? 1 : 7)) {
                for (const auto& c : centres) {
                    const float x = static_cast<float>(c[0] * kUnit), y = static_cast<float>(c[1] * kUnit);
                    const float radius = static_cast<float>(r * kUnit + (r % 3) * 4);  // some off the pixel grid
                    const int32_t colour = 0x010203 * (drawn % 50 + 1);
                    // Twice: once filling the table, once from it.
                    for (int again = 0; again < 2; ++again) {
                        cached.circle(x, y, radius, colour + again);
                        plain.circleByScan(x, y, radius, colour + again);
                    }
                    ++drawn;
                    ASSERT_TRUE(samePixels(cached, plain)) << "style " << style << " width " << w << " r " << r
                                                           << " at " << c[0] << "," << c[1];
                    ASSERT_TRUE(sameBoxes(cached, plain));
                }
            }
        }
    }
    EXPECT_GT(drawn, 1000);
}

TEST(RingCache, HugeAndOddRadiiMatchTheScanConverter) {
    RasterSurface cached(120, 90, kUnit, 0), plain(120, 90, kUnit, 0);
    const float radii[] = {0, 0.4f, 7.4f, 7.6f, 4096 * 15.0f, 5000 * 15.0f, 1e9f, 3e38f, -5, 1e-30f};
    for (float r : radii) {
        for (float cx : {900.0f, -60000.0f, 5000 * 15.0f}) {
            cached.circle(cx, 600, r, 0xFFFFFF);
            plain.circleByScan(cx, 600, r, 0xFFFFFF);
            ASSERT_TRUE(samePixels(cached, plain)) << r << " at " << cx;
            ASSERT_TRUE(sameBoxes(cached, plain));
        }
    }
}

TEST(RingCache, DrawsIntoAnAttachedBufferWithItsStride) {
    // The window's bitmap: rows longer than the surface, pixels outside it untouched.
    RasterSurface own(50, 40, kUnit, 16711680), attached(50, 40, kUnit, 16711680);
    own.circle(300, 300, 200, 255);
    attached.circle(300, 300, 200, 255);
    std::vector<uint32_t> buffer(64 * 40, 0xDEADBEEF);
    attached.attachPixels(buffer.data(), 64);
    ASSERT_EQ(attached.pixels(), buffer.data());
    ASSERT_TRUE(samePixels(own, attached));  // the picture so far was copied in
    own.circle(400, 350, 150, 0);
    attached.circle(400, 350, 150, 0);
    own.line(0, 0, 700, 500, 255);
    attached.line(0, 0, 700, 500, 255);
    ASSERT_TRUE(samePixels(own, attached));
    for (int y = 0; y < 40; ++y)
        for (int x = 50; x < 64; ++x) ASSERT_EQ(buffer[static_cast<size_t>(y) * 64 + x], 0xDEADBEEFu);
    attached.cls();
    own.cls();
    ASSERT_TRUE(samePixels(own, attached));
    attached.detachPixels();
    ASSERT_NE(attached.pixels(), buffer.data());
    ASSERT_TRUE(samePixels(own, attached));
}

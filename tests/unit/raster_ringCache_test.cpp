// Rings from cached span tables against the plain scan converter: the same pixels and the same
// changed boxes for every radius, pen and position, clipped or not.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "screen/raster.h"
#include "sim/workers.h"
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

// More (radius, pen) tables than the cache keeps: radii 0 to 1400 pixels in three pens, drawn
// in order (the cache starts afresh several times on the way) and then again downwards, over
// tables made before an eviction. Each ring is drawn twice in two colours, so a table that was
// freed or mixed up shows at once; the scan converter is the reference.
TEST(RingCache, MoreTablesThanTheCacheKeepsInOrderAndAfterEvictions) {
    RasterSurface cached(200, 150, kUnit, 0), plain(200, 150, kUnit, 0);
    const int widths[] = {4, 1, 7};
    int drawn = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int w : widths) {
            cached.setDrawWidth(w);
            plain.setDrawWidth(w);
            for (int k = 0; k <= 1400; ++k) {
                const int r = pass == 0 ? k : 1400 - k;
                // The centre wanders, so a ring always crosses the surface.
                const float x = static_cast<float>((100 + (r % 7) * 11 - r) * kUnit);
                const float y = static_cast<float>((75 + (r % 5) * 9) * kUnit);
                const float radius = static_cast<float>(r * kUnit);
                for (int32_t colour : {0x00ff00 + r, 0x0000ff - r}) {
                    cached.circle(x, y, radius, colour);
                    plain.circleByScan(x, y, radius, colour);
                }
                ++drawn;
                if (r % 50 == 0 || k == 1400) {
                    ASSERT_TRUE(samePixels(cached, plain)) << "pass " << pass << " width " << w << " r " << r;
                    ASSERT_TRUE(sameBoxes(cached, plain)) << "pass " << pass << " width " << w << " r " << r;
                }
            }
        }
    }
    EXPECT_GT(drawn, 6 * 512);
}

// A field of 1000 random-size balls (radii up to 2000 pixels, as SIZE_MAL 30000 gives), drawn
// by drawRings tick after tick on one thread and in bands: one drawing pass needs far more
// tables than the cache keeps. The reference draws the same circles one by one by scan.
TEST(RingCache, AFieldOfManySizesDrawnTickAfterTickMatchesTheScanConverter) {
    for (int threads : {1, 4}) {
        RasterSurface cached(320, 240, kUnit, 16711680), plain(320, 240, kUnit, 16711680);
        if (threads > 1) cached.setWorkers(std::make_shared<Workers>(threads), 1);
        BallList balls(1);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>(seed >> 8);
        };
        for (int i = 0; i < 1000; ++i) {
            Ball b;
            b.x = b.drawnX = static_cast<float>((next() % 320 - 40) * kUnit);
            b.y = b.drawnY = static_cast<float>((next() % 240 - 30) * kUnit);
            b.vx = static_cast<float>(next() % 61 - 30);
            b.vy = static_cast<float>(next() % 61 - 30);
            b.radius = static_cast<float>(next() % 30000);
            b.color = i % 3 == 0 ? 255 : 0;
            balls.push_back(b);
        }
        for (int tick = 0; tick < 5; ++tick) {
            cached.drawRings(balls);
            for (size_t i = 1; i < balls.size(); ++i) {
                const Ball& b = balls[i];
                plain.circleByScan(b.drawnX, b.drawnY, b.radius, plain.backColor());
                plain.circleByScan(b.x, b.y, b.radius, b.color);
            }
            ASSERT_TRUE(samePixels(cached, plain)) << threads << " threads, tick " << tick;
            ASSERT_TRUE(sameBoxes(cached, plain)) << threads << " threads, tick " << tick;
            for (size_t i = 1; i < balls.size(); ++i) {
                Ball& b = balls[i];
                b.drawnX = b.x;
                b.drawnY = b.y;
                b.x = static_cast<float>(static_cast<double>(b.x) + b.vx);
                b.y = static_cast<float>(static_cast<double>(b.y) + b.vy);
            }
        }
    }
}

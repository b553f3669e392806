// The drawing when memory runs out in the middle of it: whatever allocation fails, the rings
// are drawn to the same pixels as with room to spare, and the changed boxes cover every pixel
// that changed.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "screen/raster.h"
#include "sim/motion.h"
#include "sim/workers.h"
#include "tests/memory/failingNew.h"
#include "tests/support/surfaces.h"

using namespace plx;

namespace {

constexpr int kW = 640, kH = 480;

// Balls of many radii (many span tables), small and spread wide (more changed boxes than are kept as
// boxes: the tile map), moving fast.
BallList field(int count) {
    std::mt19937 rnd(7);
    std::uniform_real_distribution<float> x(0, kW * 15.0f), y(0, kH * 15.0f), v(-90, 90), r(30, 450);
    BallList balls(1);
    for (int i = 0; i < count; ++i) {
        Ball b;
        b.x = b.drawnX = x(rnd);
        b.y = b.drawnY = y(rnd);
        b.vx = v(rnd);
        b.vy = v(rnd);
        b.radius = r(rnd);
        b.color = static_cast<int32_t>(rnd() & 0xffffff);
        balls.push_back(b);
    }
    return balls;
}

struct Drawing {
    explicit Drawing(bool banded) : surface(kW, kH, 15, 0xffffff), balls(field(400)) {
        surface.scale(0, 0, kW * 15.0f, kH * 15.0f);
        if (banded) surface.setWorkers(std::make_shared<Workers>(4), 0);
        boxes.reserve(1);  // a shell's list has held boxes before
    }
    // One tick's motion and drawing.
    void tick() {
        moveBalls(balls, kW * 7.5f, kH * 7.5f);
        surface.drawRings(balls);
        surface.takeDirtyRects(boxes);
        for (size_t i = 1; i < balls.size(); ++i) {
            balls[i].drawnX = balls[i].x;
            balls[i].drawnY = balls[i].y;
        }
    }
    RasterSurface surface;
    BallList balls;
    std::vector<PixelRect> boxes;
};

bool covered(const std::vector<PixelRect>& boxes, int x, int y) {
    for (const PixelRect& b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}

}  // namespace

TEST(RasterOutOfMemory, EveryFailingAllocationStillDrawsTheSamePixels) {
    constexpr int kTicks = 3;
    for (const bool banded : {false, true}) {
        SCOPED_TRACE(banded ? "bands" : "one thread");
        // What the ticks allocate with room to spare, and their pixels.
        Drawing reference(banded);
        std::vector<std::vector<uint32_t>> want(kTicks);
        std::vector<size_t> sizes;
        {
            test::Recording r;
            for (int t = 0; t < kTicks; ++t) reference.tick();
            sizes = r.sizes();
        }
        Drawing again(banded);
        for (int t = 0; t < kTicks; ++t) {
            again.tick();
            want[t].assign(again.surface.pixels(), again.surface.pixels() + kW * kH);
        }
        ASSERT_GT(sizes.size(), 20u);
        int hits = 0;
        // Each allocation in turn is the first to fail.
        for (const size_t limit : test::limitsBefore(sizes, sizes.size())) {
            SCOPED_TRACE(limit);
            Drawing d(banded);
            std::vector<uint32_t> last(d.surface.pixels(), d.surface.pixels() + kW * kH);
            // One limit over all the ticks, as memory that stays short; the checks allocate nothing.
            test::Limit l(limit);
            for (int t = 0; t < kTicks; ++t) {
                ASSERT_NO_THROW(d.tick()) << "tick " << t;
                const uint32_t* p = d.surface.pixels();
                ASSERT_TRUE(std::equal(want[t].begin(), want[t].end(), p)) << "tick " << t;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        if (p[y * kW + x] != last[y * kW + x]) {
                            ASSERT_TRUE(covered(d.boxes, x, y)) << "tick " << t << ": " << x << ", " << y;
                        }
                last.assign(p, p + kW * kH);
            }
            hits += l.hit();
        }
        EXPECT_EQ(hits, static_cast<int>(test::limitsBefore(sizes, sizes.size()).size())) << "the limits fail allocations";
    }
}

TEST(RasterOutOfMemory, GoingBackToItsOwnPixelsNeedsNoMemory) {
    // A window's end (or a new size of its shared pixels) detaches the surface from them.
    RasterSurface s(kW, kH, 15, 0xffffff);
    s.scale(0, 0, kW * 15.0f, kH * 15.0f);
    std::vector<uint32_t> window(static_cast<size_t>(kW + 8) * kH, 0);
    s.attachPixels(window.data(), kW + 8);
    s.drawRings(field(50));
    std::vector<uint32_t> drawn(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        std::copy_n(window.data() + static_cast<size_t>(y) * (kW + 8), kW, drawn.data() + static_cast<size_t>(y) * kW);
    bool threw = false, hit = false;
    {
        test::Limit none(0);
        try {
            s.detachPixels();
        } catch (...) {
            threw = true;
        }
        hit = none.hit();
    }
    EXPECT_FALSE(threw);
    EXPECT_FALSE(hit) << "nothing allocated";
    EXPECT_NE(s.pixels(), window.data());
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), s.pixels()));
}

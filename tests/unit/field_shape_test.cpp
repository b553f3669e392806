// Fields on monitors of different sizes: the parts of the frame that no monitor shows are
// outside the field, for placement and for the walls of the motion pass; monitors that fill
// the frame change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "sim/collide.h"
#include "sim/field.h"
#include "sim/motion.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::bitsOf;
using plx::test::sizedBall;

namespace {

// Hand-worked layouts in a frame of 2000 x 1200 (halfWidth 1000, halfHeight 600).
// Step: a short monitor left of a full-height one, tops aligned; hidden [-1000, 0] x [200, 600].
const std::vector<FieldRect> kStep = {{-1000, -600, 0, 200}, {0, -600, 1000, 600}};
// L: a bar along the top and a column down the left; hidden [-200, 1000] x [-200, 600].
const std::vector<FieldRect> kL = {{-1000, -600, 1000, -200}, {-1000, -200, -200, 600}};
// Gap: a short monitor centred between two full-height ones; hidden above and below it,
// [-300, 300] x [-600, -200] and [-300, 300] x [200, 600].
const std::vector<FieldRect> kGap = {{-1000, -600, -300, 600}, {-300, -200, 300, 200}, {300, -600, 1000, 600}};

// The square of half side r around (x, y) lies in the union: checked on a lattice of points
// over the square (edges included), each in some rectangle, apart from the shape's own grid.
// A bound is rounded to float once, so a centre on it may pass the edge by that rounding.
bool squareInUnion(const std::vector<FieldRect>& rects, float x, float y, float radius) {
    const double r = radius > 0.01f ? radius - 0.01 : 0;
    const int n = 16;
    for (int a = 0; a <= n; ++a)
        for (int c = 0; c <= n; ++c) {
            const double px = x - r + 2.0 * r * a / n, py = y - r + 2.0 * r * c / n;
            bool in = false;
            for (const FieldRect& q : rects)
                if (q.left <= px && px <= q.right && q.top <= py && py <= q.bottom) in = true;
            if (!in) return false;
        }
    return true;
}

struct StepCase {
    const char* what;
    const std::vector<FieldRect>* layout;
    Ball before;
    float x, y, vx, vy;  // after one step
};

}  // namespace

TEST(FieldShape, WholeOnlyWhenTheMonitorsFillTheFrame) {
    struct Case {
        const char* what;
        std::vector<FieldRect> rects;
        bool whole;
    } cases[] = {
        {"no monitor", {}, true},
        {"one monitor over the frame", {{-1000, -600, 1000, 600}}, true},
        {"one monitor larger than the frame", {{-5000, -5000, 5000, 5000}}, true},
        {"two equal monitors side by side", {{-1000, -600, 0, 600}, {0, -600, 1000, 600}}, true},
        {"four in a square", {{-1000, -600, 0, 0}, {0, -600, 1000, 0}, {-1000, 0, 0, 600}, {0, 0, 1000, 600}}, true},
        {"the same monitor twice (mirrored)", {{-1000, -600, 1000, 600}, {-1000, -600, 1000, 600}}, true},
        {"a frame edge off by a rounding", {{-999.8f, -600, 1000, 600.2f}}, true},
        {"nothing but rectangles outside the frame", {{2000, 0, 3000, 100}}, true},
        {"a rectangle that is not a number", {{NAN, -600, 1000, 600}}, true},
        {"step", kStep, false},
        {"L", kL, false},
        {"gap", kGap, false},
        {"one monitor smaller than the frame", {{-1000, -600, 900, 600}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldShape(1000, 600, c.rects).whole(), c.whole) << c.what;
}

TEST(FieldShape, BallsBounceOffTheEdgesOfTheUnion) {
    // Radius 100 throughout.
    const StepCase cases[] = {
        {"step: small monitor, beyond its bottom", &kStep, sizedBall(-500, 95, 0, 10, 100), -500, 95, 0, -10},
        {"step: small monitor, onto its bottom bound", &kStep, sizedBall(-500, 90, 0, 10, 100), -500, 100, 0, 10},
        {"step: large monitor goes deeper", &kStep, sizedBall(500, 95, 0, 10, 100), 500, 105, 0, 10},
        {"step: large monitor's own bottom", &kStep, sizedBall(500, 495, 0, 10, 100), 500, 495, 0, -10},
        {"step: low row, leftwards into the hidden strip", &kStep, sizedBall(105, 400, -10, 0, 100), 105, 400, 10, 0},
        {"step: high row crosses onto the small monitor", &kStep, sizedBall(105, 0, -10, 0, 100), 95, 0, -10, 0},
        {"step: frame corner reverses both", &kStep, sizedBall(895, -495, 10, -10, 100), 895, -495, -10, 10},
        {"step: inner corner, the vertical test sees the new x", &kStep, sizedBall(105, 95, -10, 10, 100), 95, 95, -10,
         -10},
        {"step: poking into the strip, free along its edge", &kStep, sizedBall(-500, 150, -10, 0, 100), -510, 150, -10,
         0},
        {"step: poking into the strip, moving deeper", &kStep, sizedBall(-500, 150, 0, 10, 100), -500, 150, 0, -10},
        {"step: poking into the strip, moving back", &kStep, sizedBall(-500, 150, 0, -10, 100), -500, 140, 0, -10},
        {"L: top bar, above the hidden part", &kL, sizedBall(500, -305, 0, 10, 100), 500, -305, 0, -10},
        {"L: left column, beside the hidden part", &kL, sizedBall(-305, 300, 10, 0, 100), -305, 300, -10, 0},
        {"L: towards the inner corner", &kL, sizedBall(-305, -305, 10, 10, 100), -295, -305, 10, -10},
        {"L: away from the inner corner", &kL, sizedBall(-295, -305, -10, -10, 100), -305, -315, -10, -10},
        {"gap: short monitor's bottom", &kGap, sizedBall(0, 95, 0, 10, 100), 0, 95, 0, -10},
        {"gap: short monitor's top", &kGap, sizedBall(0, -95, 0, -10, 100), 0, -95, 0, 10},
        {"gap: low row, towards the gap below", &kGap, sizedBall(-405, 400, 10, 0, 100), -405, 400, -10, 0},
        {"gap: low row, from the right towards it", &kGap, sizedBall(405, 400, -10, 0, 100), 405, 400, 10, 0},
        {"gap: middle row crosses", &kGap, sizedBall(-405, 0, 10, 0, 100), -395, 0, 10, 0},
        {"gap: poking into the part below, turned back", &kGap, sizedBall(-400, 300, 10, 0, 150), -400, 300, -10, 0},
        {"gap: poking into the part below, moving out", &kGap, sizedBall(-400, 300, -10, 0, 150), -410, 300, -10, 0},
        {"gap: too tall for the short monitor, held beside it", &kGap, sizedBall(-605, 0, 10, 0, 300), -605, 0, -10,
         0},
    };
    for (const StepCase& c : cases) {
        const FieldShape shape(1000, 600, *c.layout);
        BallList balls = {Ball{}, c.before};
        moveBalls(balls, shape);
        EXPECT_EQ(balls[1].x, c.x) << c.what;
        EXPECT_EQ(balls[1].y, c.y) << c.what;
        EXPECT_EQ(balls[1].vx, c.vx) << c.what;
        EXPECT_EQ(balls[1].vy, c.vy) << c.what;
    }
}

TEST(FieldShape, BallsThatStartOnTheMonitorsStayOnThem) {
    for (const auto* layout : {&kStep, &kL, &kGap}) {
        const FieldShape shape(1000, 600, *layout);
        std::mt19937 gen(11);
        std::uniform_real_distribution<float> u(0, 1);
        BallList balls(1, Ball{});
        while (balls.size() < 120) {
            const float r = 10 + 140 * u(gen);
            const Ball b = sizedBall((2 * u(gen) - 1) * 1000, (2 * u(gen) - 1) * 600, 60 * u(gen) - 30, 60 * u(gen) - 30, r);
            if (squareInUnion(*layout, b.x, b.y, b.radius)) balls.push_back(b);
        }
        int nearHiddenEdge = 0;
        for (int t = 0; t < 3000; ++t) {
            moveBalls(balls, shape);
            resolveCollisions(balls);
            for (size_t i = 1; i < balls.size(); ++i) {
                const Ball& b = balls[i];
                ASSERT_TRUE(squareInUnion(*layout, b.x, b.y, b.radius)) << "ball " << i << " tick " << t << " at "
                                                                         << b.x << ", " << b.y << " r " << b.radius;
                // Balls do reach the union's edges (not just stay clear of them).
                if (!squareInUnion(*layout, b.x, b.y, b.radius + 40)) ++nearHiddenEdge;
            }
        }
        EXPECT_GT(nearHiddenEdge, 1000);
    }
}

TEST(FieldShape, GuardKeepsHiddenPartsAPixelFurtherOnTheirLowSides) {
    // Step with a guard of 20: the small monitor's bottom wall is at 180 for its balls, the
    // large monitor's wall towards the hidden strip stays at 0 (the strip is to its left, and a
    // ring at a left wall covers no pixel beyond it); the frame's walls stay where they are.
    const FieldShape shape(1000, 600, kStep, 20);
    struct Case {
        Ball before;
        float x, y, vx, vy;
    } cases[] = {
        {sizedBall(-500, 75, 0, 10, 100), -500, 75, 0, -10},
        {sizedBall(-500, 70, 0, 10, 100), -500, 80, 0, 10},
        {sizedBall(105, 400, -10, 0, 100), 105, 400, 10, 0},
        {sizedBall(105, 400, -5, 0, 100), 100, 400, -5, 0},
        {sizedBall(895, 495, 10, 10, 100), 895, 495, -10, -10},
        {sizedBall(890, 490, 10, 10, 100), 900, 500, 10, 10},
        {sizedBall(-895, -495, -10, -10, 100), -895, -495, 10, 10},
    };
    for (const Case& c : cases) {
        BallList balls = {Ball{}, c.before};
        moveBalls(balls, shape);
        EXPECT_EQ(balls[1].x, c.x) << c.before.x << ", " << c.before.y;
        EXPECT_EQ(balls[1].y, c.y) << c.before.x << ", " << c.before.y;
        EXPECT_EQ(balls[1].vx, c.vx) << c.before.x << ", " << c.before.y;
        EXPECT_EQ(balls[1].vy, c.vy) << c.before.x << ", " << c.before.y;
    }
}

TEST(FieldShape, PlacementDrawsAgainFromTheSameSourceUntilTheCentreFits) {
    const FieldShape shape(1000, 600, kStep);
    RandomSource rnd, copy;
    rnd.reseed(42);
    copy.reseed(42);
    // The ball from the shaped placement is the first pair of x, y draws that fits with margin
    // ballSize, then vx and vy from the next two draws.
    const float size = 100, speed = 15;
    for (int n = 0; n < 200; ++n) {
        Ball b;
        placeBall(b, rnd, false, shape, size, speed);
        float x, y;
        do {
            x = static_cast<float>(2.0 * copy.next() * 900 - 900);
            y = static_cast<float>(2.0 * copy.next() * 500 - 500);
        } while (!squareInUnion(kStep, x, y, size));
        const float vx = static_cast<float>(2.0 * speed * copy.next() - speed);
        const float vy = static_cast<float>(2.0 * speed * copy.next() - speed);
        ASSERT_EQ(bitsOf(b.x), bitsOf(x)) << n;
        ASSERT_EQ(bitsOf(b.y), bitsOf(y)) << n;
        ASSERT_EQ(bitsOf(b.vx), bitsOf(vx)) << n;
        ASSERT_EQ(bitsOf(b.vy), bitsOf(vy)) << n;
        ASSERT_EQ(b.radius, size);
    }
}

TEST(FieldShape, BallsTooLargeForAnyFitStillLandOnAMonitor) {
    // Size 700 fits on no monitor of the gap layout (the frame is only 1200 high).
    for (const auto* layout : {&kStep, &kL, &kGap}) {
        const FieldShape shape(1000, 600, *layout);
        RandomSource rnd;
        rnd.reseed(3);
        for (int n = 0; n < 100; ++n) {
            Ball b;
            placeBall(b, rnd, true, shape, 700, 15);
            EXPECT_TRUE(squareInUnion(*layout, b.x, b.y, 0)) << b.x << ", " << b.y;
        }
    }
}

namespace {
// A screen of 200 x 100 pixels at 15 twips per pixel over an in-memory registry.
struct Screen {
    Screen(int count, bool randomSize, int size = 400) {
        const std::string root = settingsRoot;
        reg.values[root + "MAX_MAL"] = std::to_string(count);
        reg.values[root + "SIZE_RANDOM"] = randomSize ? "1" : "0";
        reg.values[root + "SIZE_MAL"] = std::to_string(size);
        reg.values[root + "SPEED_MAL"] = "40";
    }
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{200, 100, 15.0, kDesignBackColor};
    NullScreenHost host;
    uint64_t clock = 77;
    FrmScreen screen{surface, host, store, [this] { return clock++; }};
};

// Monitors in twips from the surface's top-left corner: a 100 x 60 pixel monitor left of a
// 100 x 100 one, tops aligned; pixels x < 100, y >= 60 are hidden.
const std::vector<FieldRect> kScreenStep = {{0, 0, 1500, 900}, {1500, 0, 3000, 1500}};
}  // namespace

TEST(StartOnMonitors, MonitorsThatFillTheSurfaceGiveTodaysFieldBitForBit) {
    const std::vector<std::vector<FieldRect>> filling = {
        {{0, 0, 3000, 1500}},
        {{0, 0, 1500, 1500}, {1500, 0, 3000, 1500}},
        {{0, 0, 1500, 750}, {1500, 0, 3000, 750}, {0, 750, 1500, 1500}, {1500, 750, 3000, 1500}},
    };
    for (bool randomSize : {false, true})
        for (const auto& monitors : filling) {
            Screen plain(60, randomSize), shaped(60, randomSize);
            plain.screen.start();
            shaped.screen.start(monitors);
            ASSERT_TRUE(shaped.screen.fieldShape().whole());
            for (int t = 0; t <= 500; ++t) {
                ASSERT_EQ(plain.screen.balls.size(), shaped.screen.balls.size());
                for (size_t i = 0; i < plain.screen.balls.size(); ++i) {
                    const Ball &a = plain.screen.balls[i], &b = shaped.screen.balls[i];
                    ASSERT_EQ(bitsOf(a.x), bitsOf(b.x)) << "ball " << i << " tick " << t;
                    ASSERT_EQ(bitsOf(a.y), bitsOf(b.y)) << "ball " << i << " tick " << t;
                    ASSERT_EQ(bitsOf(a.vx), bitsOf(b.vx)) << "ball " << i << " tick " << t;
                    ASSERT_EQ(bitsOf(a.vy), bitsOf(b.vy)) << "ball " << i << " tick " << t;
                    ASSERT_EQ(bitsOf(a.radius), bitsOf(b.radius)) << "ball " << i;
                }
                plain.screen.frameTick();
                shaped.screen.frameTick();
            }
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) ASSERT_EQ(plain.surface.pixel(x, y), shaped.surface.pixel(x, y));
        }
}

TEST(StartOnMonitors, NoRingPixelIsEverDrawnWhereNoMonitorShows) {
    for (bool randomSize : {false, true}) {
        Screen s(40, randomSize, 150);
        s.screen.start(kScreenStep);
        ASSERT_FALSE(s.screen.fieldShape().whole());
        const uint32_t back = RasterSurface::toPixel(s.surface.backColor());
        int onSmall = 0;
        for (int t = 0; t < 3000; ++t) {
            s.screen.frameTick();
            for (int y = 60; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    ASSERT_EQ(s.surface.pixel(x, y), back) << "pixel " << x << ", " << y << " tick " << t;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x) onSmall += s.surface.pixel(x, y) != back;
        }
        EXPECT_GT(onSmall, 1000) << "rings are drawn on the small monitor";
    }
}

TEST(StartOnMonitors, APreviewOrAFieldWithoutMonitorsIsUnchanged) {
    Screen s(5, false);
    s.screen.start(kScreenStep);
    ASSERT_FALSE(s.screen.fieldShape().whole());
    // The layout is read at every start: a start without monitors is the whole surface again.
    s.screen.start();
    EXPECT_TRUE(s.screen.fieldShape().whole());
}

TEST(FieldShape, RandomLayoutsKeepPlacedBallsOnTheirMonitors) {
    // Monitors on a coarse lattice (they meet edge to edge, overlap or leave gaps), odd ones
    // (empty, reversed, beyond the frame) among them.
    std::mt19937 gen(5);
    auto lattice = [&](int n, float half) { return static_cast<float>(std::uniform_int_distribution<int>(0, n)(gen)) * 2 * half / n - half; };
    for (int layout = 0; layout < 300; ++layout) {
        std::vector<FieldRect> rects;
        const int count = std::uniform_int_distribution<int>(1, 5)(gen);
        for (int k = 0; k < count; ++k) {
            FieldRect r{lattice(8, 1000), lattice(6, 600), lattice(8, 1000), lattice(6, 600)};
            if (gen() % 4 != 0) {
                if (r.left > r.right) std::swap(r.left, r.right);
                if (r.top > r.bottom) std::swap(r.top, r.bottom);
            }
            if (gen() % 10 == 0) r.right += 5000;
            rects.push_back(r);
        }
        const FieldShape shape(1000, 600, rects);
        RandomSource rnd;
        rnd.reseed(static_cast<uint64_t>(layout));
        BallList balls(1, Ball{});
        for (int i = 0; i < 30; ++i) {
            Ball b;
            placeBall(b, rnd, true, shape, 60, 25);
            balls.push_back(b);
        }
        // Where the field is shaped, every ball whose square fits starts and stays on the
        // monitors; the rest at least start with their centre on one.
        std::vector<FieldRect> clipped;
        for (FieldRect r : rects)
            clipped.push_back({std::max(r.left, -1000.0f), std::max(r.top, -600.0f), std::min(r.right, 1000.0f),
                               std::min(r.bottom, 600.0f)});
        std::vector<bool> fitted(balls.size());
        for (size_t i = 1; i < balls.size(); ++i) {
            const Ball& b = balls[i];
            if (!shape.whole()) {
                ASSERT_TRUE(squareInUnion(clipped, b.x, b.y, 0)) << "layout " << layout << " ball " << i;
            }
            fitted[i] = squareInUnion(clipped, b.x, b.y, b.radius);
        }
        for (int t = 0; t < 300; ++t) {
            moveBalls(balls, shape);
            resolveCollisions(balls);
            if (shape.whole()) continue;
            for (size_t i = 1; i < balls.size(); ++i) {
                if (fitted[i]) {
                    ASSERT_TRUE(squareInUnion(clipped, balls[i].x, balls[i].y, balls[i].radius))
                        << "layout " << layout << " ball " << i << " tick " << t;
                }
            }
        }
    }
}

// The drawing pass against its definition, the plain scan converter's circle per ring in order
// (each ball erased at its drawn place, then drawn at its place): the same pixels and the same changed boxes, on one
// thread and in bands, for balls that moved, moved less than a pixel or not at all, overlap,
// cross the surface's edges, or are too large for the ring tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "screen/raster.h"
#include "sim/workers.h"
#include "tests/support/surfaces.h"

using namespace plx;
using plx::test::sameBoxes;
using plx::test::samePixels;

namespace {

void byCircles(RasterSurface& s, const BallList& balls) {
    for (int i = 1; i <= lastIndex(balls); ++i) {
        const Ball& b = balls[i];
        s.circleByScan(b.drawnX, b.drawnY, b.radius, s.backColor());
        s.circleByScan(b.x, b.y, b.radius, b.color);
    }
}

// Balls over and past a 300 x 200 surface (unit 15): a third unmoved, a third moved by less
// than half a pixel, the rest by up to a few pixels; some huge, one of NaN radius.
BallList field(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-400, 4900), y(-400, 3400), r(0, 700), step(-60, 60), nudge(-7, 7);
    BallList balls(1);
    for (int i = 0; i < 500; ++i) {
        Ball b;
        b.x = x(rng);
        b.y = y(rng);
        b.radius = i % 97 == 5 ? 70000.0f : r(rng);
        const int kind = i % 3;
        b.drawnX = kind == 0 ? b.x : b.x + (kind == 1 ? nudge(rng) : step(rng));
        b.drawnY = kind == 0 ? b.y : b.y + (kind == 1 ? nudge(rng) : step(rng));
        b.color = static_cast<int32_t>(rng() & 0xFFFFFF);
        balls.push_back(b);
    }
    balls[7].radius = std::nanf("");
    return balls;
}

}  // namespace

TEST(DrawRings, GivesThePixelsAndBoxesOfOnePlainCirclePerRing) {
    for (bool banded : {false, true})
        for (int pen : {4, 9})
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(testing::Message() << (banded ? "banded" : "one thread") << " pen " << pen << " seed " << seed);
                RasterSurface ref(300, 200, 15, 0x102030), fast(300, 200, 15, 0x102030);
                if (banded) fast.setWorkers(std::make_shared<Workers>(std::max(2, std::min(Workers::cores(), 4))), 0);
                for (RasterSurface* s : {&ref, &fast}) {
                    s->setDrawWidth(pen);
                    s->setDrawStyle(pen == 4 ? kDrawInsideSolid : kDrawSolid);
                }
                BallList balls = field(seed);
                for (int pass = 0; pass < 3; ++pass) {
                    byCircles(ref, balls);
                    fast.drawRings(balls);
                    ASSERT_TRUE(samePixels(ref, fast)) << "pass " << pass;
                    ASSERT_TRUE(sameBoxes(ref, fast)) << "pass " << pass;
                    // The next pass erases where this one drew.
                    for (Ball& b : balls) {
                        b.drawnX = b.x;
                        b.drawnY = b.y;
                        b.x += static_cast<float>(pass * 11 % 23) - 4;
                    }
                }
            }
}

TEST(DrawRings, AnUnmovedRingOverAnEarlierOneIsDrawnAgain) {
    // Ball 1 is drawn over ball 2's ring; ball 2 has not moved, and its erase-and-draw must
    // still put its whole ring back over ball 1's.
    BallList balls(1);
    Ball a, b;
    a.x = a.drawnX = 1500;
    a.y = a.drawnY = 1500;
    a.radius = 600;
    a.color = 0xff0000;
    b = a;
    b.x = b.drawnX = 1800;
    b.color = 0x00ff00;
    balls.push_back(a);
    balls.push_back(b);
    RasterSurface ref(300, 200, 15, 0), fast(300, 200, 15, 0);
    balls[1].drawnX = 1400;  // ball 1 moves, ball 2 stays
    byCircles(ref, balls);
    fast.drawRings(balls);
    EXPECT_TRUE(samePixels(ref, fast));
    EXPECT_TRUE(sameBoxes(ref, fast));
}

TEST(DrawRings, RingsTouchingTheEdgesAreClippedThere) {
    // Rings of radius 10 px whose outermost column or row is one pixel inside, on, or one pixel
    // past each edge of a 120 x 80 surface (unit 15), the pen inside and centred on the radius.
    for (int pen : {4, 9}) {
        BallList balls(1);
        for (int d = -1; d <= 1; ++d)
            for (int side = 0; side < 4; ++side) {
                Ball b;
                const int reach = pen == 4 ? 10 : 10 + pen / 2;  // the ring's outermost pixel
                const float at = static_cast<float>(side < 2 ? (side == 0 ? reach - 1 + d : 120 - reach + d)
                                                             : (side == 2 ? reach - 1 + d : 80 - reach + d));
                b.x = side < 2 ? at * 15 : 900;
                b.y = side < 2 ? (side == 0 ? 300 : 825) : at * 15;  // left and right rows apart
                b.drawnX = b.x + 15;
                b.drawnY = b.y;
                b.radius = 150;
                b.color = 0x00ff00 + side * 64 + d + 1;
                balls.push_back(b);
            }
        RasterSurface ref(120, 80, 15, 0), fast(120, 80, 15, 0);
        for (RasterSurface* s : {&ref, &fast}) {
            s->setDrawWidth(pen);
            s->setDrawStyle(pen == 4 ? kDrawInsideSolid : kDrawSolid);
        }
        byCircles(ref, balls);
        fast.drawRings(balls);
        EXPECT_TRUE(samePixels(ref, fast)) << "pen " << pen;
        EXPECT_TRUE(sameBoxes(ref, fast)) << "pen " << pen;
    }
}

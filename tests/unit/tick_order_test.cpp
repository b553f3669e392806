// The frame tick's order (move, then collide, then draw) and the wall bounds rounded to single.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "settings/memory_registry.h"
#include "sim/motion.h"

using namespace plx;

namespace {
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Circle {
    float x, y, radius;
    int32_t color;
};

// Records the circles drawn; everything else is accepted and forgotten.
class RecordingSurface : public Surface {
public:
    float scaleWidth() const override { return 2000; }
    float scaleHeight() const override { return 1600; }
    void scale(float, float, float, float) override {}
    int32_t backColor() const override { return back; }
    void setBackColor(int32_t c) override { back = c; }
    void cls() override {}
    void circle(float x, float y, float radius, int32_t color) override {
        circles.push_back({x, y, radius, color});
    }
    void line(float, float, float, float, int32_t) override {}
    void setDrawStyle(int) override {}
    void setDrawWidth(int) override {}

    int32_t back = 16711680;
    std::vector<Circle> circles;
};

class VisibleHost : public ScreenHost {
public:
    void setVisible(bool) override {}
    bool visible() const override { return true; }
    void setTimer2Enabled(bool) override {}
    void endProgram() override { ++ends; }
    int ends = 0;
};

Ball ball(float x, float y, float vx, float vy, float radius) {
    Ball b;
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    b.radius = radius;
    b.mass = 1;
    return b;
}
}  // namespace

// Two equal balls 210 apart closing at 10 a tick each (radius 100): they touch only after
// this tick's motion (10 and 200, 190 apart). So one tick moves them, then exchanges their
// velocities, then draws them where they moved to. Without the collision pass, or with it
// before the motion, the velocities stay as they were after this tick; with the drawing
// before the motion, the rings are drawn at the old places.
TEST(FrameTick, MovesThenCollidesThenDraws) {
    RecordingSurface surface;
    VisibleHost host;
    MemoryRegistry reg;
    SettingsStore store(reg);
    FrmScreen screen(surface, host, store, [] { return uint64_t{1}; });
    screen.halfWidth = 1000;
    screen.halfHeight = 800;
    screen.balls = {Ball{}, ball(0, 0, 10, 0, 100), ball(210, 0, -10, 0, 100)};

    screen.frameTick();

    EXPECT_EQ(screen.balls[1].x, 10);
    EXPECT_EQ(screen.balls[2].x, 200);
    EXPECT_EQ(screen.balls[1].vx, -10) << "the pair that touches after the motion collides in this tick";
    EXPECT_EQ(screen.balls[2].vx, 10);
    // Per ball: erase at the old drawn place (the origin), draw at the new centre.
    ASSERT_EQ(surface.circles.size(), 4u);
    EXPECT_EQ(surface.circles[0].x, 0);
    EXPECT_EQ(surface.circles[0].color, 16711680);
    EXPECT_EQ(surface.circles[1].x, 10);
    EXPECT_EQ(surface.circles[1].color, 0);
    EXPECT_EQ(surface.circles[2].x, 0);
    EXPECT_EQ(surface.circles[3].x, 200);
    EXPECT_EQ(screen.balls[1].drawnX, 10);
    EXPECT_EQ(screen.balls[2].drawnX, 200);
    EXPECT_EQ(host.ends, 0);
}

// A pair that overlaps and closes before the motion but has passed through each other after
// it (ball 1 jumps from 0 to 300 over ball 2 at 150): after the motion they move apart, so
// nothing is exchanged. Colliding before the motion would exchange the velocities.
TEST(FrameTick, CollidesWhereTheBallsAreAfterTheMotion) {
    RecordingSurface surface;
    VisibleHost host;
    MemoryRegistry reg;
    SettingsStore store(reg);
    FrmScreen screen(surface, host, store, [] { return uint64_t{1}; });
    screen.halfWidth = 5000;
    screen.halfHeight = 800;
    screen.balls = {Ball{}, ball(0, 0, 300, 0, 100), ball(150, 0, 0, 0, 100)};

    screen.frameTick();

    EXPECT_EQ(screen.balls[1].x, 300);
    EXPECT_EQ(screen.balls[2].x, 150);
    EXPECT_EQ(screen.balls[1].vx, 300);
    EXPECT_EQ(screen.balls[2].vx, 0);
}

// Half-width 7680, radius 0.3: the low bound 0.3 - 7680 is -7679.69999998808 in double and
// -7679.7001953125 once rounded to single. The candidate -7679.2002 - 0.5 rounds to
// -7679.7001953125 too: it lies on the rounded bound, so it is accepted. Compared with the
// unrounded bound it would lie below it and the ball would be reflected instead.
TEST(MotionPass, WallBoundsAreRoundedToSingleBeforeTheComparison) {
    struct Case { float x, v; bool horizontal; };
    for (const Case& c : {Case{-7679.2002f, -0.5f, true}, Case{7679.2002f, 0.5f, true},
                          Case{-7679.2002f, -0.5f, false}, Case{7679.2002f, 0.5f, false}}) {
        BallList balls(2);
        Ball& b = balls[1];
        b.radius = 0.3f;
        (c.horizontal ? b.x : b.y) = c.x;
        (c.horizontal ? b.vx : b.vy) = c.v;
        moveBalls(balls, c.horizontal ? 7680 : 100000, c.horizontal ? 100000 : 7680);
        const float pos = c.horizontal ? b.x : b.y, vel = c.horizontal ? b.vx : b.vy;
        const float expected = c.x < 0 ? -0x1.dffb34p+12f : 0x1.dffb34p+12f;  // +-7679.7001953125
        EXPECT_EQ(bitsOf(pos), bitsOf(expected)) << (c.horizontal ? "x " : "y ") << c.x;
        EXPECT_EQ(vel, c.v) << "accepted on the bound, not reflected";
    }
}

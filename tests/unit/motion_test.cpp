// The motion pass: each ball advances by its velocity, or reverses a component at a wall.
#include "sim/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sim/collide.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::sizedBall;
using plx::test::allZero;
using plx::test::bitsOf;

namespace {

// One axis case: position, velocity and radius before, position and velocity after a step.
struct AxisCase {
    // Printed when a row fails, so the failing case can be told from the others in the same loop.
    const char* what;
    float pos, vel, radius;
    // A reversed row keeps its old position and flips the sign of the velocity; an accepted row
    // gets pos + vel and keeps its velocity. No row expects both a move and a flip.
    float posAfter, velAfter;
};

// Field 2000 x 1600 (halfWidth 1000, halfHeight 800), radius 100 unless the case says otherwise:
// the horizontal band runs from -900 to 900, the vertical one from -700 to 700.
const AxisCase kHorizontal[] = {
    {"free step", 0, 5, 100, 5, 5},
    {"step beyond the high bound reverses", 895, 10, 100, 895, -10},
    {"step onto the high bound is taken", 890, 10, 100, 900, 10},
    {"on the high bound moving out reverses", 900, 10, 100, 900, -10},
    {"on the high bound moving in", 900, -10, 100, 890, -10},
    {"outside, moving back", 950, -10, 100, 940, -10},
    {"outside, at rest", 950, 0, 100, 950, 0},
    {"outside, moving further out", 950, 10, 100, 950, -10},
    {"step beyond the low bound reverses", -895, -10, 100, -895, 10},
    {"step onto the low bound is taken", -890, -10, 100, -900, -10},
    {"outside low, moving back", -950, 10, 100, -940, 10},
    {"wider than the field, moving right", 0, 5, 1200, 0, -5},
    {"wider than the field, moving left", 0, -5, 1200, 0, 5},
    {"zero radius reaches the wall itself", 995, 5, 0, 1000, 5},
    {"zero radius beyond the wall", 1000, 5, 0, 1000, -5},
};

// The same rule against halfHeight 800. In the last row the radius 900 makes the bounds cross: the
// high one is 800 - 900 = -100, so the candidate 0 + 5 already lies beyond it and the ball is
// turned round without moving.
const AxisCase kVertical[] = {
    {"free step", 0, -7, 100, -7, -7},
    {"step beyond the high bound reverses", 695, 10, 100, 695, -10},
    {"step onto the high bound is taken", 690, 10, 100, 700, 10},
    {"outside, moving back", 750, -10, 100, 740, -10},
    {"outside, at rest", 750, 0, 100, 750, 0},
    {"step beyond the low bound reverses", -695, -10, 100, -695, 10},
    {"wider than the field", 0, 5, 900, 0, -5},
};

}  // namespace

// Which wall counts depends on the direction of travel. At 950 with velocity -10 the candidate 940
// is still beyond 900, yet it is accepted because the ball heads inward; at rest nothing flips
// either. A plain range check on the candidate would trap such a ball outside its band.
TEST(MoveBalls, HorizontalWallCases) {
    for (const AxisCase& c : kHorizontal) {
        // Index 0 is the reserved slot, so the ball under test sits at index 1. Its other axis
        // starts at 0 with no velocity and must come out unchanged.
        BallList balls = {Ball{}, sizedBall(c.pos, 0, c.vel, 0, c.radius)};
        moveBalls(balls, 1000, 800);
        // Exact comparison is sound here: the tables hold small whole numbers, which float stores
        // and adds without rounding.
        EXPECT_EQ(balls[1].x, c.posAfter) << c.what;
        EXPECT_EQ(balls[1].vx, c.velAfter) << c.what;
        EXPECT_EQ(balls[1].y, 0.0f) << c.what;
        EXPECT_EQ(balls[1].vy, 0.0f) << c.what;
    }
}

TEST(MoveBalls, VerticalWallCases) {
    for (const AxisCase& c : kVertical) {
        BallList balls = {Ball{}, sizedBall(0, c.pos, 0, c.vel, c.radius)};
        moveBalls(balls, 1000, 800);
        EXPECT_EQ(balls[1].y, c.posAfter) << c.what;
        EXPECT_EQ(balls[1].vy, c.velAfter) << c.what;
        EXPECT_EQ(balls[1].x, 0.0f) << c.what;
        EXPECT_EQ(balls[1].vx, 0.0f) << c.what;
    }
}

// A ball that lands exactly on the bound spends two ticks there. From 890 it steps to 900, which
// is allowed; the next candidate 910 is refused and costs a tick for the reversal; the third tick
// brings it back to 890.
TEST(MoveBalls, OntoTheBoundThenReversedOnTheNextTick) {
    BallList balls = {Ball{}, sizedBall(890, 0, 10, 0, 100)};
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 900.0f);
    EXPECT_EQ(balls[1].vx, 10.0f);
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 900.0f);
    EXPECT_EQ(balls[1].vx, -10.0f);
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 890.0f);
    EXPECT_EQ(balls[1].vx, -10.0f);
}

// With radius 1200 and halfWidth 1000 the horizontal bounds are crossed, high -200 and low 200, so
// from 0 a step either way is refused. Vertically the band is -800 to 800, and ten steps of 3
// reach no further than 30.
TEST(MoveBalls, BallWiderThanTheFieldNeverMovesAlongThatAxis) {
    BallList balls = {Ball{}, sizedBall(0, 0, 5, 3, 1200)};
    for (int t = 0; t < 10; ++t) {
        moveBalls(balls, 1000, 2000);
        EXPECT_EQ(balls[1].x, 0.0f);
        // The velocity flips on each tick: the first pass (t = 0) leaves -5, the second 5 again.
        EXPECT_EQ(balls[1].vx, t % 2 == 0 ? -5.0f : 5.0f);
        EXPECT_EQ(balls[1].y, 3.0f * (t + 1));  // the other axis has room and moves on
    }
}

TEST(MoveBalls, CornerReversesBothComponentsAndDoesNotMove) {
    const float signs[] = {1, -1};
    for (float sx : signs)
        for (float sy : signs) {
            // The sign multiplies position and velocity together, so the ball heads out towards
            // its own corner in all four combinations. Both candidates, 905 and 705 in size, pass
            // their bounds of 900 and 700.
            BallList balls = {Ball{}, sizedBall(sx * 895, sy * 695, sx * 10, sy * 10, 100)};
            moveBalls(balls, 1000, 800);
            EXPECT_EQ(balls[1].x, sx * 895);
            EXPECT_EQ(balls[1].y, sy * 695);
            EXPECT_EQ(balls[1].vx, -sx * 10);
            EXPECT_EQ(balls[1].vy, -sy * 10);
        }
}

TEST(MoveBalls, AxesAreIndependent) {
    // Reflected horizontally, free vertically.
    BallList balls = {Ball{}, sizedBall(895, 100, 10, -20, 100)};
    // The x candidate 905 is refused while the y candidate 100 - 20 = 80 is taken. A wall hit on
    // one axis must not cancel the step on the other.
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 895.0f);
    EXPECT_EQ(balls[1].vx, -10.0f);
    EXPECT_EQ(balls[1].y, 80.0f);
    EXPECT_EQ(balls[1].vy, -20.0f);
}

// The fields set below get values that differ from the position, so a pass that copied x and y
// into drawnX and drawnY, or cleared the colour, would be noticed.
TEST(MoveBalls, TouchesOnlyPositionAndVelocity) {
    Ball b = sizedBall(10, 20, 1, 2, 50);
    b.color = 255;
    b.drawnX = 7;
    b.drawnY = 8;
    BallList balls = {Ball{}, b};
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].radius, 50.0f);
    EXPECT_EQ(balls[1].mass, b.mass);
    EXPECT_EQ(balls[1].color, 255);
    EXPECT_EQ(balls[1].drawnX, 7.0f);
    EXPECT_EQ(balls[1].drawnY, 8.0f);
}

TEST(MoveBalls, CandidateIsRoundedToSinglePrecisionBeforeItIsCompared) {
    // Just below the high bound 900, with a step whose exact sum passes 900 but rounds to 900.
    const float x = std::nextafter(900.0f, 0.0f);
    // Floats just below 900 are 2^-14 apart, about 6.10e-5. This step is slightly longer than that
    // gap, so the exact sum ends roughly 1e-6 above 900, far too little to reach the next float.
    const float vx = 6.2e-5f;
    // These two checks establish the premise before the pass runs: the sum exceeds the bound in
    // double but equals it in float. A comparison made in double would reverse the ball, so
    // keeping the sum in higher precision changes the result.
    ASSERT_GT(static_cast<double>(x) + vx, 900.0);
    ASSERT_EQ(static_cast<float>(static_cast<double>(x) + vx), 900.0f);
    BallList balls = {Ball{}, sizedBall(x, 0, vx, 0, 100)};
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 900.0f);
    EXPECT_EQ(balls[1].vx, vx);
}

TEST(MoveBalls, EveryBallOfTheListMovesInOnePass) {
    // Two balls with free steps and one that meets the wall at 900, so neither outcome may end the
    // pass early.
    BallList balls = {Ball{}, sizedBall(0, 0, 1, 1, 10), sizedBall(100, 100, -2, 3, 10), sizedBall(895, 0, 10, 0, 100)};
    moveBalls(balls, 1000, 800);
    EXPECT_EQ(balls[1].x, 1.0f);
    EXPECT_EQ(balls[1].y, 1.0f);
    EXPECT_EQ(balls[2].x, 98.0f);
    EXPECT_EQ(balls[2].y, 103.0f);
    EXPECT_EQ(balls[3].vx, -10.0f);
}

TEST(MoveBalls, ReservedSlotStaysZero) {
    // A list with nothing but the reserved slot is valid input: the pass has no ball to move and
    // must leave both the slot and the list's size alone.
    BallList only = {Ball{}};
    BallList field = {Ball{}, sizedBall(0, 0, 3, 4, 100)};
    // Long enough for real wall contact in the second list: at 3 and 4 per tick the ball reaches x
    // = 900 after 300 ticks and y = 700 after 175.
    for (int t = 0; t < 1000; ++t) {
        moveBalls(only, 1000, 800);
        moveBalls(field, 1000, 800);
    }
    ASSERT_EQ(only.size(), 1u);
    EXPECT_TRUE(allZero(only[0]));
    EXPECT_TRUE(allZero(field[0]));
}

TEST(MoveBalls, ABallStartedInsideItsBandStaysInsideIt) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0, 1);
    const float hw = 7680, hh = 5760;
    BallList balls(1, Ball{});
    for (int i = 0; i < 200; ++i) {
        const float r = 400 * u(gen);
        // The centre is scaled by hw - r and hh - r, so the ball starts within its own band. That
        // is the precondition for the claim: a refused step leaves the position alone and an
        // accepted one stops at the bound ahead, so no tick can carry it out.
        balls.push_back(sizedBall((2 * u(gen) - 1) * (hw - r), (2 * u(gen) - 1) * (hh - r), (2 * u(gen) - 1) * 300,
                             (2 * u(gen) - 1) * 300, r));
    }
    for (int t = 0; t < 2000; ++t) {
        moveBalls(balls, hw, hh);
        for (size_t i = 1; i < balls.size(); ++i) {
            const Ball& b = balls[i];
            ASSERT_GE(b.x, b.radius - hw) << i << " tick " << t;
            ASSERT_LE(b.x, hw - b.radius) << i << " tick " << t;
            ASSERT_GE(b.y, b.radius - hh) << i << " tick " << t;
            ASSERT_LE(b.y, hh - b.radius) << i << " tick " << t;
        }
    }
}

// Many balls over many frames, with the awkward ones mixed in: several at rest on one centre,
// balls of radius 0 (massless) including two on a common centre, and huge fast ones.
TEST(FieldRun, LongRunStaysFiniteAndKeepsSlotZero) {
    std::mt19937 gen(20240601);
    std::uniform_real_distribution<float> u(0, 1);
    const float hw = 7680, hh = 5760;
    BallList balls(1, Ball{});
    // With the additions below the field holds 240 + 4 + 2 + 10 + 1 = 257 balls behind the
    // reserved slot.
    for (int i = 0; i < 240; ++i) {
        const float r = 400 * u(gen);
        // The margin is 400 here, not the ball's own radius. Since r stays within 400, each of
        // these balls still starts inside its band.
        balls.push_back(sizedBall((2 * u(gen) - 1) * (hw - 400), (2 * u(gen) - 1) * (hh - 400), 30 * u(gen) - 15,
                             30 * u(gen) - 15, r));
    }
    // A shared centre means a distance of zero, so there is no direction from one ball to the
    // other. Dividing by that distance would give a NaN, which the finiteness check below would
    // catch.
    for (int i = 0; i < 4; ++i) balls.push_back(sizedBall(1000, 1000, 0, 0, 200));  // common centre, at rest
    for (int i = 0; i < 2; ++i) balls.push_back(sizedBall(-2000, 500, 0, 0, 0));    // massless, common centre
    for (int i = 0; i < 10; ++i) balls.push_back(sizedBall((2 * u(gen) - 1) * 7000, 0, 7 * u(gen), -7 * u(gen), 0));
    // Radius 3000 still leaves room to move: the band is 4680 to either side and 2760 up and down.
    balls.push_back(sizedBall(0, 0, 250, -180, 3000));
    // The index serves as a tag that is compared after the run. It starts at 1 because slot zero
    // has to remain all zero.
    for (size_t i = 1; i < balls.size(); ++i) balls[i].color = static_cast<int32_t>(i);

    // Motion runs first, then collisions, and the checks look at the state after both. A velocity
    // changed by a collision takes effect in the next tick's motion, where the wall test still
    // applies.
    for (int t = 0; t < 20000; ++t) {
        moveBalls(balls, hw, hh);
        resolveCollisions(balls);
        ASSERT_TRUE(allZero(balls[0])) << "tick " << t;
        for (size_t i = 1; i < balls.size(); ++i) {
            const Ball& b = balls[i];
            ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy))
                << "ball " << i << " tick " << t;
            // Collisions change velocities only, so every ball stays within its band.
            ASSERT_LE(std::fabs(b.x), hw - b.radius) << "ball " << i << " tick " << t;
            ASSERT_LE(std::fabs(b.y), hh - b.radius) << "ball " << i << " tick " << t;
        }
    }
    // An unchanged tag at the same index shows that neither pass recolours a ball or reorders the
    // list.
    for (size_t i = 1; i < balls.size(); ++i) EXPECT_EQ(balls[i].color, static_cast<int32_t>(i));
}

// Half-width 7680, radius 0.3: the low bound 0.3 - 7680 is -7679.69999998808 in double and
// -7679.7001953125 once rounded to single. The candidate -7679.2002 - 0.5 rounds to
// -7679.7001953125 too: it lies on the rounded bound, so it is accepted. Compared with the
// unrounded bound it would lie below it and the ball would be reflected instead.
TEST(MoveBalls, WallBoundsAreRoundedToSingleBeforeTheComparison) {
    struct Case { float x, v; bool horizontal; };
    // The low and the high bound on both axes, since the four bounds may be computed separately.
    for (const Case& c : {Case{-7679.2002f, -0.5f, true}, Case{7679.2002f, 0.5f, true},
                          Case{-7679.2002f, -0.5f, false}, Case{7679.2002f, 0.5f, false}}) {
        BallList balls(2);
        Ball& b = balls[1];
        b.radius = 0.3f;
        (c.horizontal ? b.x : b.y) = c.x;
        (c.horizontal ? b.vx : b.vy) = c.v;
        // The axis not under test gets a half extent of 100000, which keeps its walls far from the
        // ball resting there at 0.
        moveBalls(balls, c.horizontal ? 7680 : 100000, c.horizontal ? 100000 : 7680);
        const float pos = c.horizontal ? b.x : b.y, vel = c.horizontal ? b.vx : b.vy;
        // The hexadecimal literal names the float exactly: 0x1dff is 7679 and the fraction 0xb34 /
        // 4096 is 0.7001953125, so no decimal rounding enters the expected value.
        const float expected = c.x < 0 ? -0x1.dffb34p+12f : 0x1.dffb34p+12f;  // +-7679.7001953125
        EXPECT_EQ(bitsOf(pos), bitsOf(expected)) << (c.horizontal ? "x " : "y ") << c.x;
        EXPECT_EQ(vel, c.v) << "accepted on the bound, not reflected";
    }
}

// The collision pass: elastic exchange of the normal velocity parts of touching, approaching pairs.
#include "sim/collide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/balls.h"

using namespace plx;
using plx::test::allZero;
using plx::test::ball;  // equal masses unless a case states them

namespace {

// The velocity a ball is expected to hold after the pass. The rows of PairCase give it as a braced
// pair.
struct V { float vx, vy; };

// One row of the pair table. Balls a and b go into slots 1 and 2 in that order, so a is the first
// ball of the pair, and the text in what is added to each failed check to tell the rows apart.
struct PairCase {
    const char* what;
    Ball a, b;
    V aAfter, bAfter;
};

}  // namespace

// Each row runs in a list of its own, so no pair can influence the next. The rows cover both sides
// of the two conditions for a response: the centres are no further apart than the sum of the
// radii, and the balls approach. With radii of 100 each, a distance of 200 still counts as
// touching and 200.5 does not.
TEST(ResolveCollisions, PairCases) {
    // In the row with unequal masses, 3 at speed 4 meets 1 at rest: the first ball keeps (3 - 1) *
    // 4 / 4 = 2 and the second gets 2 * 3 * 4 / 4 = 6. In the oblique row the line of centres is
    // the x axis, so only the x part 3 changes hands and the y part 4 stays with the first ball.
    const PairCase cases[] = {
        {"head-on, equal balls, overlapping",
         ball(0, 0, 10, 0, 100), ball(150, 0, -10, 0, 100), {-10, 0}, {10, 0}},
        {"overlapping but separating",
         ball(0, 0, -10, 0, 100), ball(150, 0, 10, 0, 100), {-10, 0}, {10, 0}},
        {"exactly touching and approaching",
         ball(0, 0, 10, 0, 100), ball(200, 0, -10, 0, 100), {-10, 0}, {10, 0}},
        {"just apart",
         ball(0, 0, 10, 0, 100), ball(200.5f, 0, -10, 0, 100), {10, 0}, {-10, 0}},
        {"sliding past each other",
         ball(0, 0, 5, 0, 100), ball(0, 150, -5, 0, 100), {5, 0}, {-5, 0}},
        {"oblique, equal masses",
         ball(0, 0, 3, 4, 60), ball(100, 0, 0, 0, 60), {0, 4}, {3, 0}},
        {"unequal masses",
         ball(0, 0, 4, 0, 27, 3), ball(20, 0, 0, 0, 1, 1), {2, 0}, {6, 0}},
        {"vertical head-on, second ball first in the list",
         ball(0, 120, 0, -6, 100), ball(0, 0, 0, 2, 100), {0, 2}, {0, -6}},
        {"one ball at rest struck along the diagonal",
         ball(0, 0, 0, 0, 100), ball(100, 100, -5, -5, 100), {-5, -5}, {0, 0}},
        {"common centre keeps both velocities",
         ball(40, 40, 3, -2, 100), ball(40, 40, -1, 5, 50), {3, -2}, {-1, 5}},
        {"common centre, both massless",
         ball(5, 5, 1, 0, 0, 0), ball(5, 5, -1, 0, 0, 0), {1, 0}, {-1, 0}},
    };
    for (const PairCase& c : cases) {
        // The balls start at index 1 because slot 0 is reserved. Without the leading empty ball,
        // c.a would land in slot 0 and the pair would never be formed.
        BallList balls = {Ball{}, c.a, c.b};
        resolveCollisions(balls);
        EXPECT_FLOAT_EQ(balls[1].vx, c.aAfter.vx) << c.what;
        EXPECT_FLOAT_EQ(balls[1].vy, c.aAfter.vy) << c.what;
        EXPECT_FLOAT_EQ(balls[2].vx, c.bAfter.vx) << c.what;
        EXPECT_FLOAT_EQ(balls[2].vy, c.bAfter.vy) << c.what;
        // Positions are never corrected.
        EXPECT_EQ(balls[1].x, c.a.x) << c.what;
        // These comparisons are exact, unlike those of the velocities, which allow a few units in
        // the last place: a position must come through as the very same value.
        EXPECT_EQ(balls[1].y, c.a.y) << c.what;
        EXPECT_EQ(balls[2].x, c.b.x) << c.what;
        EXPECT_EQ(balls[2].y, c.b.y) << c.what;
        EXPECT_TRUE(allZero(balls[0])) << c.what;
    }
}

// The centres are 10 apart where the radii add up to 200, so a pass that pushed overlapping balls
// apart would show here in the positions.
TEST(ResolveCollisions, DeepOverlapChangesVelocitiesOnly) {
    BallList balls = {Ball{}, ball(0, 0, 10, 0, 100), ball(10, 0, -10, 0, 100)};
    // Colour and drawn position get values other than zero, so that clearing them in the pass
    // would be noticed.
    balls[1].color = 255;
    balls[1].drawnX = 3;
    resolveCollisions(balls);
    EXPECT_FLOAT_EQ(balls[1].vx, -10);
    EXPECT_FLOAT_EQ(balls[2].vx, 10);
    EXPECT_EQ(balls[1].x, 0.0f);
    EXPECT_EQ(balls[2].x, 10.0f);
    EXPECT_EQ(balls[1].radius, 100.0f);
    EXPECT_EQ(balls[1].mass, 1.0f);
    EXPECT_EQ(balls[1].color, 255);
    EXPECT_EQ(balls[1].drawnX, 3.0f);
    // Still overlapping and now separating: the next pass leaves them alone.
    resolveCollisions(balls);
    // The velocities are now -10 and 10, pointing apart. If overlap alone triggered the response,
    // this second pass would swap them back to 10 and -10, and the two balls would stick together,
    // reversing on each tick.
    EXPECT_FLOAT_EQ(balls[1].vx, -10);
    EXPECT_FLOAT_EQ(balls[2].vx, 10);
}

// Pair (1, 2) swaps first and leaves 0 and 10. Pair (1, 3) is 380 apart and does not touch. Pair
// (2, 3) then swaps 10 with -10, which gives 0, -10, 10. Taking (2, 3) before (1, 2) would end in
// -10, 10, 0 instead, so the result depends on the order and on each pair seeing the velocities
// left by the one before.
TEST(ResolveCollisions, ThreeInARowAreHandledInPairOrder) {
    BallList balls = {Ball{}, ball(-190, 0, 10, 0, 100), ball(0, 0, 0, 0, 100), ball(190, 0, -10, 0, 100)};
    resolveCollisions(balls);
    EXPECT_FLOAT_EQ(balls[1].vx, 0);
    EXPECT_FLOAT_EQ(balls[2].vx, -10);
    EXPECT_FLOAT_EQ(balls[3].vx, 10);
    // All centres lie on the x axis, so the line of centres has no y part and no vertical speed
    // may appear.
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(balls[i].vy, 0);
}

TEST(ResolveCollisions, BallStruckFromBothSidesMeetsItsPartnersInListOrder) {
    // Ball 1 sits between balls 2 and 3 and touches both: pair (1, 2) comes before (1, 3).
    BallList balls = {Ball{}, ball(0, 0, 0, 0, 100), ball(-190, 0, 10, 0, 100), ball(190, 0, -10, 0, 100)};
    // Handling (1, 3) first would leave 10, -10 and 0 in the three balls, so the expected values
    // fix the order and not just the set of pairs.
    resolveCollisions(balls);
    EXPECT_FLOAT_EQ(balls[1].vx, -10);  // took +10 from ball 2, then swapped it with ball 3's -10
    EXPECT_FLOAT_EQ(balls[2].vx, 0);
    EXPECT_FLOAT_EQ(balls[3].vx, 10);
}

TEST(ResolveCollisions, BallsMovingTogetherKeepTheirVelocitiesExactly) {
    // The same velocity gives a closing value of exactly 0: nothing changes, not even in the last bit.
    struct Case { float x2, y2, vx, vy, r1, m1, r2, m2; };
    // In each row the balls overlap, so it is the closing test and not the distance that must
    // leave them alone. Several velocities, such as 1/3 and 0.7, have no exact binary form;
    // sending them through the mass formula could round the last bit, which the exact comparisons
    // below would catch.
    const Case cases[] = {{70.3f, 41.9f, 1.0f / 3, 0.7f, 60, 3.9f, 40, 3.4f},
                          {-13.7f, 88.1f, -7.3f, 2.9f, 100, 4.6f, 9, 2.1f},
                          {33.3f, -33.4f, 11.1f, -0.3f, 50, 1, 50, 1},
                          {0.001f, 150, 5, 0, 100, 2, 100, 7}};
    for (const Case& c : cases) {
        BallList balls = {Ball{}, ball(0, 0, c.vx, c.vy, c.r1, c.m1), ball(c.x2, c.y2, c.vx, c.vy, c.r2, c.m2)};
        resolveCollisions(balls);
        EXPECT_EQ(balls[1].vx, c.vx) << c.x2;
        EXPECT_EQ(balls[1].vy, c.vy) << c.x2;
        EXPECT_EQ(balls[2].vx, c.vx) << c.x2;
        EXPECT_EQ(balls[2].vy, c.vy) << c.x2;
    }
}

TEST(ResolveCollisions, NoPairWithFewerThanTwoBalls) {
    // Only the reserved slot is present, so the number of balls is zero, and the pass has to cope
    // with that as well as with a single ball.
    BallList none = {Ball{}};
    resolveCollisions(none);
    EXPECT_TRUE(allZero(none[0]));
    // Ball 1 overlaps the reserved slot at the origin and moves towards it: slot 0 is no ball.
    BallList one = {Ball{}, ball(50, 0, -5, 0, 100)};
    resolveCollisions(one);
    // By the elastic rule a massless slot 0 at rest would take on -10 while the ball of mass 1
    // kept its -5. The check on the slot is therefore the one that would reveal such a pair; the
    // checks on the ball alone could not.
    EXPECT_TRUE(allZero(one[0]));
    EXPECT_EQ(one[1].vx, -5.0f);
    EXPECT_EQ(one[1].vy, 0.0f);
}

TEST(ResolveCollisions, ReservedSlotNeverTakesPart) {
    // Both balls overlap the origin and move towards it, so each would also meet slot 0 if it
    // counted. Only their own pair, 100 apart, may act, and it swaps 5 and -5.
    BallList balls = {Ball{}, ball(50, 0, -5, 0, 100), ball(-50, 0, 5, 0, 100)};
    resolveCollisions(balls);
    EXPECT_TRUE(allZero(balls[0]));
    EXPECT_FLOAT_EQ(balls[1].vx, 5);
    EXPECT_FLOAT_EQ(balls[2].vx, -5);
}

TEST(ResolveCollisions, CommonCentreAmongOthersLeavesTheRestToTheRule) {
    // Balls 1 and 2 share a centre; ball 3 strikes ball 2 head-on.
    BallList balls = {Ball{}, ball(0, 0, 0, 0, 0, 0), ball(0, 0, 0, 0, 100), ball(150, 0, -10, 0, 100)};
    resolveCollisions(balls);
    for (int i = 1; i <= 3; ++i) {
        // The response divides by the squared distance, which is 0 for balls 1 and 2. Unless that
        // pair is skipped, the division gives NaN, and ball 2 would pass it on to ball 3 in the
        // later pair.
        EXPECT_TRUE(std::isfinite(balls[i].vx) && std::isfinite(balls[i].vy)) << i;
    }
    EXPECT_FLOAT_EQ(balls[2].vx, -10);
    EXPECT_FLOAT_EQ(balls[3].vx, 0);
}

// Random touching pairs: wherever the pass changes the velocities, the total momentum and the
// kinetic energy are those of before, the tangential parts are kept, and the normal parts follow
// the one-dimensional elastic rule. Where the centres do not approach nothing changes.
TEST(ResolveCollisions, ConservesMomentumAndEnergyOverRandomPairs) {
    // The fixed seed repeats the same sequence of numbers on each run, so a failing case can be
    // found again by its index n.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(0, 1);
    int collided = 0, separating = 0;
    for (int n = 0; n < 5000; ++n) {
        const float ri = static_cast<float>(1 + 499 * u(gen));
        const float rj = static_cast<float>(1 + 499 * u(gen));
        // The mass is the cube root of the radius, so radii from 1 to 500 give masses from 1 to
        // about 7.9, and most pairs are unequal.
        const float mi = static_cast<float>(std::pow(static_cast<double>(ri), 1.0 / 3.0));
        const float mj = static_cast<float>(std::pow(static_cast<double>(rj), 1.0 / 3.0));
        const double angle = 2 * 3.141592653589793 * u(gen);
        // The distance is between 2 and 99 percent of the sum of the radii, for example 4 to 198
        // for two radii of 100. It stays clear of zero, where there is no line of centres, and of
        // the touching limit, where rounding the positions to float could part the pair.
        const double dist = (0.02 + 0.97 * u(gen)) * (static_cast<double>(ri) + rj);
        const float xi = static_cast<float>(4000 * u(gen) - 2000);
        const float yi = static_cast<float>(4000 * u(gen) - 2000);
        const float xj = static_cast<float>(xi + dist * std::cos(angle));
        const float yj = static_cast<float>(yi + dist * std::sin(angle));
        auto vel = [&] { return static_cast<float>(40 * u(gen) - 20); };
        const Ball a = ball(xi, yi, vel(), vel(), ri, mi);
        const Ball b = ball(xj, yj, vel(), vel(), rj, mj);

        // The direction is taken from the rounded positions stored in the balls and not from
        // angle, so that it is the same line of centres the pass works with.
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double ux = dx / len, uy = dy / len;
        // Speed of the second ball relative to the first along the line from a to b: negative
        // means approaching. For 10 against -10 along x it is -20.
        const double closing = (static_cast<double>(b.vx) - a.vx) * ux + (static_cast<double>(b.vy) - a.vy) * uy;
        // Near zero, rounding decides the sign, and this calculation in double could disagree with
        // the pass about whether the pair closes.
        if (std::fabs(closing) < 1e-3) continue;  // too close to sliding to tell

        BallList balls = {Ball{}, a, b};
        resolveCollisions(balls);
        const Ball& A = balls[1];
        const Ball& B = balls[2];
        SCOPED_TRACE(n);
        if (closing > 0) {
            ++separating;
            EXPECT_EQ(A.vx, a.vx);
            EXPECT_EQ(A.vy, a.vy);
            EXPECT_EQ(B.vx, b.vx);
            EXPECT_EQ(B.vy, b.vy);
            continue;
        }
        ++collided;
        // The tolerance grows with the sum of the absolute momentum parts and not with the total,
        // because the total can cancel to almost nothing while the rounding errors of its terms
        // remain.
        const double scaleP = mi * (std::fabs(a.vx) + std::fabs(a.vy)) + mj * (std::fabs(b.vx) + std::fabs(b.vy));
        const double tolP = 1e-5 * scaleP + 1e-5;
        EXPECT_NEAR(mi * double(A.vx) + mj * double(B.vx), mi * double(a.vx) + mj * double(b.vx), tolP);
        EXPECT_NEAR(mi * double(A.vy) + mj * double(B.vy), mi * double(a.vy) + mj * double(b.vy), tolP);
        // The masses are fixed as mi for the first argument and mj for the second, so the balls
        // must be passed in list order.
        auto energy = [&](const Ball& p, const Ball& q) {
            return 0.5 * mi * (double(p.vx) * p.vx + double(p.vy) * p.vy) +
                   0.5 * mj * (double(q.vx) * q.vx + double(q.vy) * q.vy);
        };
        const double e0 = energy(a, b);
        EXPECT_NEAR(energy(A, B), e0, 1e-5 * e0 + 1e-5);

        // Tangential parts kept, normal parts by the 1-D rule.
        auto tangent = [&](const Ball& p) { return -double(p.vx) * uy + double(p.vy) * ux; };
        auto normal = [&](const Ball& p) { return double(p.vx) * ux + double(p.vy) * uy; };
        // 20 is the largest velocity component drawn above, which makes the tolerance about
        // 0.0002.
        const double tol = 1e-5 * 20 + 1e-5;
        EXPECT_NEAR(tangent(A), tangent(a), tol);
        EXPECT_NEAR(tangent(B), tangent(b), tol);
        const double ni = normal(a), nj = normal(b);
        // With equal masses the first term vanishes and the result is nj, the plain swap seen in
        // the table of pairs.
        EXPECT_NEAR(normal(A), ((mi - mj) * ni + 2 * mj * nj) / (mi + mj), tol);
        EXPECT_NEAR(normal(B), ((mj - mi) * nj + 2 * mi * ni) / (mi + mj), tol);
        // Afterwards they no longer approach.
        EXPECT_GE((double(B.vx) - A.vx) * ux + (double(B.vy) - A.vy) * uy, -tol);
    }
    // Guards against a test that passes without testing: if the random setup stopped producing one
    // of the two kinds, its checks would silently no longer run.
    EXPECT_GT(collided, 1000);
    EXPECT_GT(separating, 1000);
}

TEST(ResolveCollisions, PairsThatDoNotTouchAreLeftAlone) {
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> u(0, 1);
    for (int n = 0; n < 1000; ++n) {
        const float r = 1 + 300 * u(gen);
        // The factors 0.6 and 0.8 below form a unit vector, so gap is the distance of the centres:
        // 1.01 to 4.01 times the sum of the radii, or 202 to 802 for r = 100. The margin of one
        // percent keeps rounding from turning a near miss into a touch. The velocities point
        // anywhere, so many pairs approach and only the distance can rule them out.
        const float gap = (1.01f + 3 * u(gen)) * 2 * r;
        const Ball a = ball(0, 0, 20 * u(gen) - 10, 20 * u(gen) - 10, r);
        const Ball b = ball(gap * 0.6f, gap * 0.8f, 20 * u(gen) - 10, 20 * u(gen) - 10, r);
        BallList balls = {Ball{}, a, b};
        resolveCollisions(balls);
        ASSERT_EQ(balls[1].vx, a.vx);
        ASSERT_EQ(balls[1].vy, a.vy);
        ASSERT_EQ(balls[2].vx, b.vx);
        ASSERT_EQ(balls[2].vy, b.vy);
    }
}

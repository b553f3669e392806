// The broad-phase collision pass against the all-pairs pass: the same bits on every field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "sim/collide.h"
#include "sim/motion.h"
#include "sim/workers.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::randomField;
using plx::test::sizedBall;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs `ticks` ticks of motion and collisions both ways and requires identical bits after each.
// With threads > 1 the pairs are found on that many threads.
void expectSameBits(BallList balls, float hw, float hh, int ticks, int* changed = nullptr, int threads = 1) {
    BallList ref = balls;
    const BallList start = balls;
    CollisionPass pass(0);  // the grid even for tiny fields
    if (threads > 1) {
        pass.setWorkers(std::make_shared<Workers>(threads), 0);
        pass.forceThreads(threads, true);  // every tick on them (the response shared where it would be)
    }
    for (int t = 0; t < ticks; ++t) {
        moveBalls(ref, hw, hh);
        moveBalls(balls, hw, hh);
        resolveCollisionsAllPairs(ref);
        pass.run(balls);
        ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball))) << "tick " << t;
    }
    if (changed) {
        *changed = 0;
        for (size_t i = 1; i < balls.size(); ++i)
            if (std::memcmp(&balls[i].vx, &start[i].vx, 2 * sizeof(float)) != 0) ++*changed;
    }
}

}  // namespace

TEST(BroadPhase, CrowdedAndRandomFieldsGiveTheAllPairsBits) {
    struct Case {
        const char* what;
        int n;
        float hw, hh, rmin, rmax, speed;
    } const cases[] = {
        {"default-like field", 20, 14400, 10800, 400, 400, 15},
        {"random sizes", 1000, 14400, 10800, 0, 400, 15},
        {"full size, crowded", 2000, 6000, 4000, 400, 400, 40},
        {"packed: hundreds of contacts per ball", 1500, 1000, 1000, 300, 400, 20},
        {"tiny and large radii mixed", 800, 8000, 8000, 0, 2000, 30},
        {"all radius 0", 500, 50, 50, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int changed = 0;
        expectSameBits(randomField(7, c.n, c.hw, c.hh, c.rmin, c.rmax, c.speed), c.hw, c.hh, 40, &changed);
        int threaded = 0;
        expectSameBits(randomField(7, c.n, c.hw, c.hh, c.rmin, c.rmax, c.speed), c.hw, c.hh, 40, &threaded,
                       std::max(2, Workers::cores()));
        EXPECT_EQ(threaded, changed);
        // The comparison means something only if collisions happened.
        if (c.rmax > 0) {
            EXPECT_GT(changed, c.n / 20);
        }
    }
}

TEST(BroadPhase, OnGridCoordinatesWithExactContacts) {
    // Centres on a lattice exactly 2r apart: every neighbour pair sits on the contact limit,
    // and cell borders fall on centres.
    BallList balls(1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            balls.push_back(sizedBall(x * 200.0f - 3000, y * 200.0f - 3000, (x % 3) - 1.0f, (y % 5) - 2.0f, 100));
    int changed = 0;
    expectSameBits(balls, 4000, 4000, 30, &changed);
    EXPECT_GT(changed, 100);
}

TEST(BroadPhase, EdgeFieldsGiveTheAllPairsBits) {
    struct Case {
        const char* what;
        std::vector<Ball> extra;
    } const cases[] = {
        {"shared centres", {sizedBall(0, 0, 0, 0, 400), sizedBall(0, 0, 0, 0, 400), sizedBall(0, 0, 5, 0, 100), sizedBall(0, 0, 0, 0, 0)}},
        {"far outside the field",
         {sizedBall(1e30f, 0, 1, 0, 400), sizedBall(-1e30f, -1e30f, 0, 0, 400), sizedBall(3e38f, 3e38f, 0, 0, 400),
          sizedBall(50000, 0, -3, 0, 400), sizedBall(50500, 0, 0, 0, 400)}},
        {"NaN and infinite coordinates",
         {sizedBall(kNaN, 0, 1, 1, 400), sizedBall(0, kNaN, 0, 0, 400), sizedBall(kInf, 0, 0, 0, 400),
          sizedBall(-kInf, kInf, 0, 0, 400), sizedBall(kInf, kInf, 1, 0, 400)}},
        {"NaN and infinite radii", {sizedBall(10, 10, 0, 0, kNaN), sizedBall(0, 0, 0, 0, kInf), sizedBall(0, 0, 0, 0, -kInf)}},
        {"huge radii", {sizedBall(0, 0, 1, 1, 1e20f), sizedBall(1e25f, 0, 0, 0, 1e19f), sizedBall(0, 0, 0, 0, 3e38f),
                        sizedBall(5e29f, 5e29f, 0, 0, 1e6f)}},
        {"negative radius", {sizedBall(100, 100, 1, 0, -400), sizedBall(-100, 300, 0, 1, -50)}},
        {"radius 0 at tiny distances", {sizedBall(1e-30f, 0, 1, 0, 0), sizedBall(0, 1e-30f, 0, 0, 0), sizedBall(0, 0, 0, 0, 0)}},
        {"NaN velocity", {sizedBall(0, 0, kNaN, 0, 400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A crowded field around the odd balls, so that they meet ordinary ones; the odd balls
        // are spread through the list.
        BallList balls = randomField(11, 600, 4000, 3000, 0, 400, 20);
        for (size_t k = 0; k < c.extra.size(); ++k) {
            balls.insert(balls.begin() + 1 + static_cast<long>(k * 97 % (balls.size() - 1)), c.extra[k]);
            balls.push_back(c.extra[k]);
        }
        expectSameBits(balls, 4000, 3000, 10);
        expectSameBits(balls, 4000, 3000, 10, nullptr, std::max(2, Workers::cores()));
    }
}

TEST(BroadPhase, ANaNDistancePassesTheContactTestAsInTheAllPairsPass) {
    // A ball with a NaN coordinate "touches" every ball: its NaN parts fail the closing test's
    // `>= 0` and so spread NaN velocities through every later pair.
    BallList balls = randomField(3, 100, 10000, 10000, 10, 50, 5);
    balls[50].x = kNaN;
    BallList ref = balls;
    resolveCollisionsAllPairs(ref);
    CollisionPass pass(0);
    pass.run(balls);
    ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball)));
    EXPECT_TRUE(std::isnan(balls[100].vx));
}

TEST(BroadPhase, ReusedPassFollowsAChangingList) {
    // One pass object through fields of different sizes and shapes, as start and the gestures
    // replace, grow and shrink the list.
    CollisionPass pass(0);
    for (int n : {1000, 3, 0, 1, 2, 700, 1200}) {
        SCOPED_TRACE(n);
        BallList balls = randomField(n + 1u, n, 3000, 3000, 0, 300, 10);
        BallList ref = balls;
        resolveCollisionsAllPairs(ref);
        pass.run(balls);
        ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball)));
    }
}

// Exactly touching pairs (centre distance equal to the sum of the radii, in exact floats) slid
// across the grid in steps of 1/32 twip, so that their centres straddle the cell boundaries at
// every offset, left and right of 0, horizontally, vertically and diagonally (a 3-4-5 line of
// centres). Each pair closes, so the all-pairs pass changes its velocities; the grid must find
// the same pairs.
TEST(BroadPhase, ExactContactsAcrossCellBoundariesOnBothSidesOfZero) {
    struct Line { float dx, dy; const char* what; };
    const Line lines[] = {{800, 0, "horizontal"}, {0, 800, "vertical"}, {480, 640, "diagonal"},
                          {-480, 640, "diagonal, leaning left"}};
    const float r = 400;
    CollisionPass pass(0);  // the grid even for two balls
    int pairs = 0, responded = 0;
    for (const Line& l : lines) {
        for (float base : {-1603.0f, -803.0f, -3.0f, 797.0f, 1597.0f}) {
            for (int k = 0; k <= 6 * 32; ++k) {
                const float x = base + static_cast<float>(k) / 32;
                // Slide along the pair's own line and across it, so both coordinates meet boundaries.
                const float y = l.dy == 0 ? x * 0.5f : x;
                BallList balls(1);
                balls.push_back(sizedBall(x, y, l.dx / 100, l.dy / 100, r));
                balls.push_back(sizedBall(x + l.dx, y + l.dy, -l.dx / 100, -l.dy / 100, r));
                ASSERT_EQ((balls[2].x - balls[1].x) * (balls[2].x - balls[1].x) +
                              (balls[2].y - balls[1].y) * (balls[2].y - balls[1].y),
                          800.0f * 800.0f);
                BallList ref = balls;
                resolveCollisionsAllPairs(ref);
                pass.run(balls);
                ++pairs;
                if (ref[1].vx != l.dx / 100 || ref[1].vy != l.dy / 100) ++responded;
                ASSERT_EQ(0, std::memcmp(ref.data(), balls.data(), ref.size() * sizeof(Ball)))
                    << l.what << " pair at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(responded, pairs) << "every exactly touching, closing pair responds";
}

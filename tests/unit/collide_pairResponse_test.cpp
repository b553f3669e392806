// The pair response against the formulas written out plainly, bit for bit, above all near the
// point where a pair stops closing: the quick skip of separating pairs, the parts formed two
// at a time and the tangential parts formed only for closing pairs must change no bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "sim/collide.h"

using namespace plx;

namespace {

inline float f(double v) { return static_cast<float>(v); }

// Every step as written, one rounding per symbol.
void plainPair(Ball& bi, Ball& bj) {
    const float dx = f(static_cast<double>(bj.x) - bi.x);
    const float dy = f(static_cast<double>(bj.y) - bi.y);
    const float d2 = f(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    const double sum = static_cast<double>(bi.radius) + bj.radius;
    const float limit = f(sum * sum);
    if (d2 > limit) return;
    if (d2 == 0.0f) return;
    const double X = dx, Y = dy, D = d2;
    const double vxi = bi.vx, vyi = bi.vy, vxj = bj.vx, vyj = bj.vy;
    const float nxi = f(X * (Y * vyi + X * vxi) / D);
    const float nyi = f(Y * (Y * vyi + X * vxi) / D);
    const float txi = f(Y * (Y * vxi - X * vyi) / D);
    const float tyi = f(X * (X * vyi - Y * vxi) / D);
    const float nxj = f(X * (Y * vyj + X * vxj) / D);
    const float nyj = f(Y * (Y * vyj + X * vxj) / D);
    const float txj = f(Y * (Y * vxj - X * vyj) / D);
    const float tyj = f(X * (X * vyj - Y * vxj) / D);
    const float closing = f(Y * (static_cast<double>(nyj) - nyi) + X * (static_cast<double>(nxj) - nxi));
    if (closing >= 0.0f) return;
    const double mi = bi.mass, mj = bj.mass;
    const double msum = mj + mi;
    if (msum == 0.0) return;
    bi.vx = f(((mi - mj) * vxi + (2.0 * mj) * (static_cast<double>(nxj) + txi)) / msum);
    bi.vy = f(((mi - mj) * vyi + (2.0 * mj) * (static_cast<double>(nyj) + tyi)) / msum);
    bj.vx = f(((mj - mi) * vxj + (2.0 * mi) * (static_cast<double>(nxi) + txj)) / msum);
    bj.vy = f(((mj - mi) * vyj + (2.0 * mi) * (static_cast<double>(nyi) + tyj)) / msum);
}

// Equal bits, or both NaN (a NaN's sign depends on the order of a sum's operands).
bool same(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(PairResponse, MatchesThePlainFormulasBitForBitNearTheTurningPoint) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(-1, 1), unit(0, 1);
    int closingPairs = 0, nearTurn = 0;
    for (int k = 0; k < 400000; ++k) {
        // Magnitudes over many decades, subnormal and huge ones included.
        const double scale = std::pow(10.0, -44 + 82 * unit(rng));
        const double vscale = std::pow(10.0, -44 + 82 * unit(rng));
        Ball a, b;
        a.x = f(u(rng) * scale);
        a.y = f(u(rng) * scale);
        b.x = f(a.x + u(rng) * scale);
        b.y = f(a.y + u(rng) * scale);
        a.radius = b.radius = f(scale * 2);
        a.mass = f(unit(rng) * 3);
        b.mass = f(unit(rng) * 3);
        // Relative velocity mostly across the line of centres, a little along it either way.
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        const double len = std::hypot(dx, dy);
        const double along = u(rng) * std::pow(10.0, -12 * unit(rng));
        a.vx = f(u(rng) * vscale);
        a.vy = f(u(rng) * vscale);
        if (len > 0) {
            b.vx = f(a.vx + vscale * (-dy / len + along * dx / len));
            b.vy = f(a.vy + vscale * (dx / len + along * dy / len));
        }
        if (std::fabs(along) < 1e-6) ++nearTurn;
        BallList balls(3);
        balls[1] = a;
        balls[2] = b;
        Ball pa = a, pb = b;
        plainPair(pa, pb);
        resolveCollisionsAllPairs(balls);
        closingPairs += pa.vx != a.vx || pa.vy != a.vy;
        ASSERT_TRUE(same(balls[1].vx, pa.vx) && same(balls[1].vy, pa.vy) && same(balls[2].vx, pb.vx) &&
                    same(balls[2].vy, pb.vy))
            << "case " << k << std::hexfloat << " a " << a.x << ',' << a.y << ' ' << a.vx << ',' << a.vy << " b "
            << b.x << ',' << b.y << ' ' << b.vx << ',' << b.vy;
    }
    EXPECT_GT(closingPairs, 50000);
    EXPECT_GT(nearTurn, 50000);
}

TEST(PairResponse, NonFiniteVelocitiesMatchThePlainFormulas) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0, 1, -3, 1e38f, -3e38f, inf, -inf, nan, 1e-45f};
    for (float va : values)
        for (float vb : values)
            for (float sign : {1.0f, -1.0f}) {
            Ball a, b;
            a.radius = b.radius = 100;
            a.mass = b.mass = 4.6f;
            b.x = 150;
            b.y = 20;
            a.vx = va;
            b.vx = vb;
            a.vy = 1;
            b.vy = sign * vb;
            BallList balls(3);
            balls[1] = a;
            balls[2] = b;
            Ball pa = a, pb = b;
            plainPair(pa, pb);
            resolveCollisionsAllPairs(balls);
            ASSERT_TRUE(same(balls[1].vx, pa.vx) && same(balls[1].vy, pa.vy) && same(balls[2].vx, pb.vx) &&
                        same(balls[2].vy, pb.vy))
                << va << ' ' << vb << ' ' << sign;
            }
}

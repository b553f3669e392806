// Collision response to the bit: a table of awkward touching pairs whose expected velocities
// come from collide_goldenRef.py, a reference computed apart from this code (each expression
// in double, each stored value rounded once to single). Every row gives other bits when the
// parts are not rounded to single, when the velocities are written in the familiar
// tangential-plus-normal form, when the radius sum is rounded before it is squared, or when
// the squared distance is compared unrounded (the comment above each row says which).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sim/collide.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::bitsOf;

namespace {

struct Row {
    float i[6];          // x, y, vx, vy, radius, mass of ball 1
    float j[6];          // the same of ball 2
    float expected[4];   // vx, vy of ball 1, then of ball 2, after the pass
};

const Row kRows[] = {
    // other bits with: parts, limit
    {{0x1.f892bep+11f, -0x1.f2338ep+11f, -0x1.b21a48p+2f, -0x1.c58cd6p+3f, 0x1.9p+8f, 0x1.d78e58p+2f},
     {0x1.aefb3cp+11f, -0x1.05d4c8p+12f, 0x1.c4a31cp+3f, -0x1.b456f4p+3f, 0x1.bdf2eap+7f, 0x1.8416dcp+2f},
     {0x1.47c674p+3f, -0x1.090db4p+3f, -0x1.a2bb42p+2f, -0x1.4cb02ep+4f}},
    // other bits with: parts, d2
    {{0x1.034074p+12f, -0x1.4ac0dcp+11f, -0x1.a0aebep+2f, 0x1.aee1eap+1f, 0x1.621fbp+7f, 0x1.676184p+2f},
     {0x1.e1fcacp+11f, -0x1.31bbe6p+11f, -0x1.094ed6p-1f, -0x1.413fb4p+3f, 0x1.621fbp+7f, 0x1.676184p+2f},
     {0x1.e8b14p+1f, -0x1.daed86p+1f, -0x1.5b189cp+3f, -0x1.7b2f6p+1f}},
    // other bits with: parts
    {{0x1.bf684ap+10f, 0x1.26fb2cp+11f, 0x1.4a9444p+2f, -0x1.c80308p+2f, 0x1.9p+8f, 0x1.d78e58p+2f},
     {0x1.03beb4p+11f, 0x1.4ac268p+11f, -0x1.799a1cp+2f, 0x1.31ed2p+0f, 0x1.919ef8p+2f, 0x1.d83132p+0f},
     {0x1.265ccap+2f, -0x1.ebf6dap+2f, -0x1.d1dc58p+1f, 0x1.b831f4p+1f}},
    // other bits with: parts, d2
    {{-0x1.4b0bcap+9f, 0x1.c7a4b4p+11f, 0x1.94710cp+2f, -0x1.a6757cp+2f, 0x1.9p+8f, 0x1.d78e58p+2f},
     {-0x1.9592e2p+9f, 0x1.6a246p+11f, -0x1.906f28p+3f, 0x1.8a7c1ep+3f, 0x1.6ab79p+8f, 0x1.c86cc4p+2f},
     {0x1.25c6f8p+3f, 0x1.f0768ep+2f, -0x1.ef069ep+3f, -0x1.40d4f8p+1f}},
    // other bits with: parts, familiar, d2
    {{-0x1.d3faep+11f, -0x1.4a28fep+11f, -0x1.6a1feap-1f, -0x1.4650cap+3f, 0x1.9p+8f, 0x1.d78e58p+2f},
     {-0x1.9b9758p+11f, -0x1.3cde4ap+11f, -0x1.4eb4e2p+3f, 0x1.dc0d68p+3f, 0x1.fbc996p+5f, 0x1.fe978ap+1f},
     {-0x1.a1ccap+1f, -0x1.5999ecp+3f, -0x1.6f2a5ap+2f, 0x1.ffacc8p+3f}},
    // other bits with: parts, familiar
    {{-0x1.9ac476p+11f, 0x1.167a54p+11f, 0x1.048c52p+3f, 0x1.777274p+2f, 0x1.5815fcp+8f, 0x1.c078e6p+2f},
     {-0x1.d41e9ep+11f, 0x1.03e482p+11f, 0x1.270b56p+3f, 0x1.caa3d4p+2f, 0x1.147132p+7f, 0x1.4ae7f4p+2f},
     {0x1.296a56p+3f, 0x1.8f5752p+2f, 0x1.ea2842p+2f, 0x1.aa41bcp+2f}},
    // other bits with: parts, familiar, d2
    {{0x1.34cb06p+12f, -0x1.b195c6p+10f, 0x1.3e847cp+3f, 0x1.c1aeb4p+3f, 0x1.85b8acp+6f, 0x1.267ebep+2f},
     {0x1.2f5fc2p+12f, -0x1.561beep+10f, 0x1.191e2p+2f, 0x1.2a4d4ap+3f, 0x1.169b2p+8f, 0x1.a2002p+2f},
     {0x1.5b448ap+3f, 0x1.485a36p+3f, 0x1.e136a6p+1f, 0x1.7fc86cp+3f}},
    // other bits with: parts, familiar, d2
    {{0x1.d1ae52p+11f, -0x1.eb217p+11f, -0x1.f65958p+2f, -0x1.ed1592p+2f, 0x1.9p+8f, 0x1.d78e58p+2f},
     {0x1.ae513ep+11f, -0x1.1670d4p+12f, 0x1.98e2eap+0f, -0x1.5f1ebap+3f, 0x1.8a85aep+7f, 0x1.748ed4p+2f},
     {-0x1.cba152p+2f, -0x1.9da86cp+2f, 0x1.8135c4p-1f, -0x1.9162cep+3f}},
    // other bits with: parts, limit, d2
    {{-0x1.a3f6bp+9f, -0x1.f9ce48p+8f, 0x1.61bc7cp+3f, -0x1.8ff18p+3f, 0x1.3ffb44p+8f, 0x1.b5bed4p+2f},
     {-0x1.4e1d4p+9f, -0x1.eda986p+9f, 0x1.0d55cp+1f, -0x1.195bc8p+3f, 0x1.7e777ap+7f, 0x1.70b94cp+2f},
     {0x1.21e3c2p+3f, -0x1.b9c76cp+2f, 0x1.1e437ep+2f, -0x1.ededfap+3f}},
};

Ball ballOf(const float (&v)[6]) {
    Ball b;
    b.x = v[0];
    b.y = v[1];
    b.vx = v[2];
    b.vy = v[3];
    b.radius = v[4];
    b.mass = v[5];
    return b;
}
}  // namespace

TEST(CollideGolden, AwkwardPairsGetTheExactBits) {
    int row = 0;
    for (const Row& r : kRows) {
        BallList balls(1);
        balls.push_back(ballOf(r.i));
        balls.push_back(ballOf(r.j));
        resolveCollisions(balls);
        const float got[4] = {balls[1].vx, balls[1].vy, balls[2].vx, balls[2].vy};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bitsOf(got[k]), bitsOf(r.expected[k]))
                << "row " << row << ", velocity part " << k << ": got " << std::hexfloat << got[k]
                << ", expected " << r.expected[k];
        // Positions never change.
        EXPECT_EQ(bitsOf(balls[1].x), bitsOf(r.i[0]));
        EXPECT_EQ(bitsOf(balls[2].y), bitsOf(r.j[1]));
        ++row;
    }
}

#pragma once
// The collision pass's own: the pair rule and what its three files share (collide.cpp: the
// pass's entry and the all-pairs reference; collide_broadphase.cpp: the grids;
// collide_rounds.cpp: the pairs found ahead in rounds and the shared response).
#include <cstddef>
#include <cstdint>

#include "sim/ball.h"

namespace plx {
namespace collide {
inline float f(double v) { return static_cast<float>(v); }

// The contact test of a pair: false when the discs are apart. A NaN squared distance or limit
// counts as touching, as the plain comparison gives.
inline bool touching(float xi, float yi, float ri, float xj, float yj, float rj) {
    const float dx = f(static_cast<double>(xj) - xi);
    const float dy = f(static_cast<double>(yj) - yi);
    const float d2 = f(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    const double sum = static_cast<double>(ri) + rj;
    const float limit = f(sum * sum);
    return !(d2 > limit);
}

// The response of a touching pair, defined once (collide.cpp) and never inlined.
__attribute__((noinline)) void respond(Ball& bi, Ball& bj);

// The listed partners of ball i, in order. The partners lie anywhere in the list of balls, so
// each would wait for memory: the ones a few pairs ahead are fetched meanwhile (up to `limit`,
// the end of what may be read).
inline void respondAll(Ball& bi, BallList& balls, const int32_t* j, const int32_t* end, const int32_t* limit) {
    constexpr ptrdiff_t kAhead = 8;
    for (; j != end; ++j) {
        if (limit - j > kAhead) __builtin_prefetch(&balls[j[kAhead]]);
        respond(bi, balls[*j]);
    }
}

inline void collidePair(Ball& bi, Ball& bj) {
    if (touching(bi.x, bi.y, bi.radius, bj.x, bj.y, bj.radius)) respond(bi, bj);
}

// classOf_ of a ball that is tested against every other ball.
constexpr uint8_t kEverywhere = 0xFF;

}  // namespace collide
}  // namespace plx

/*
 * Advances each ball by one tick on its own, without looking at other balls. Both moveBalls passes
 * end in stepBand and differ in where the band comes from: the frame's half extents, or a
 * FieldShape asked per ball and axis.
 */
#include "sim/motion.h"

namespace plx {
namespace {
// One axis of one ball: the candidate is accepted unless it leaves the band outwards.
inline void stepBand(float& pos, float& vel, float candidate, float low, float high) {
    // The velocity sign matters: a ball already outside but heading back in must be let through,
    // or it would flip every tick and stay stuck. A flip costs the tick's movement: with high 90,
    // a ball at 89 moving 3 stays at 89 with velocity -3.
    if ((candidate < low && vel < 0) || (candidate > high && vel > 0))
        vel = -vel;
    else
        pos = candidate;
}

inline void stepAxis(float& pos, float& vel, float candidate, float radius, float half) {
    // A radius above half gives low > high, so a ball near the middle flips each tick without
    // moving.
    const float low = static_cast<float>(static_cast<double>(radius) - half);
    const float high = static_cast<float>(static_cast<double>(half) - radius);
    stepBand(pos, vel, candidate, low, high);
}
}  // namespace

void moveBalls(BallList& balls, float halfWidth, float halfHeight) {
    const int last = lastIndex(balls);
    for (int i = 0; i <= last; ++i) {
        Ball& b = balls[i];
        // Both candidates are formed before either axis is tested.
        const float cx = static_cast<float>(static_cast<double>(b.x) + b.vx);
        const float cy = static_cast<float>(static_cast<double>(b.y) + b.vy);
        stepAxis(b.x, b.vx, cx, b.radius, halfWidth);
        stepAxis(b.y, b.vy, cy, b.radius, halfHeight);
    }
}

void moveBalls(BallList& balls, const FieldShape& shape) {
    if (shape.whole()) {
        moveBalls(balls, shape.halfWidth(), shape.halfHeight());
        return;
    }
    const int last = lastIndex(balls);
    for (int i = 0; i <= last; ++i) {
        Ball& b = balls[i];
        const float cx = static_cast<float>(static_cast<double>(b.x) + b.vx);
        const float cy = static_cast<float>(static_cast<double>(b.y) + b.vy);
        float low, high;
        shape.horizontalBand(b.x, b.y, b.radius, low, high);
        stepBand(b.x, b.vx, cx, low, high);
        shape.verticalBand(b.x, b.y, b.radius, low, high);
        stepBand(b.y, b.vy, cy, low, high);
    }
}

}  // namespace plx

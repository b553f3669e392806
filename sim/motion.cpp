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

// The same on a shaped field, for a ball whose centre may lie outside its band: one launched
// where its ring pokes into a part no monitor shows. Such a ball is put on the band's nearer
// bound as it is turned (and when it does not move towards the band at all), so that it is
// back within one tick whatever the collisions do to its velocity; a ball moving back towards
// the band moves as before.
inline void stepShapedBand(float& pos, float& vel, float candidate, float low, float high) {
    const bool outside = low <= high && (pos < low || pos > high);
    if (!outside) {
        stepBand(pos, vel, candidate, low, high);
        return;
    }
    const bool below = pos < low;
    if (below ? vel > 0 : vel < 0) {
        pos = candidate;
        return;
    }
    if (vel != 0) vel = -vel;
    pos = below ? low : high;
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
        // Slot 0 is no ball (all zero, wherever its centre lies): it steps as on a plain band,
        // which leaves it as it is.
        void (*const step)(float&, float&, float, float, float) = i == 0 ? stepBand : stepShapedBand;
        float low, high;
        shape.horizontalBand(b.x, b.y, b.radius, low, high);
        step(b.x, b.vx, cx, low, high);
        shape.verticalBand(b.x, b.y, b.radius, low, high);
        step(b.y, b.vy, cy, low, high);
    }
}

}  // namespace plx

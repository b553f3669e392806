/*
 * Turns a mouse drag into a new ball at the end of the list.
 */
#include "sim/edit.h"

#include "sim/field.h"

namespace plx {

bool launchBall(BallList& balls, float anchorX, float anchorY, float releaseX, float releaseY,
                float radius) {
    // An empty list is refused too, so a launched ball never lands in slot 0, which
    // removeBallsInside skips.
    if (balls.empty() || lastIndex(balls) >= kMaxLastIndex) return false;
    Ball& b = balls.emplace_back();
    b.vx = static_cast<float>((static_cast<double>(anchorX) - releaseX) / 20.0f);
    b.vy = static_cast<float>((static_cast<double>(anchorY) - releaseY) / 20.0f);
    b.radius = radius;
    b.mass = massOf(radius);
    b.x = anchorX;
    b.y = anchorY;
    b.color = kRed;
    return true;
}

}  // namespace plx

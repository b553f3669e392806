#pragma once
#include "sim/ball.h"

namespace plx {

// Moves every ball (slot 0 included, which stays zero) by its velocity, or reverses a
// velocity component instead when the step would carry the centre out of its band
// [radius - half, half - radius] on that axis while moving outwards.
void moveBalls(BallList& balls, float halfWidth, float halfHeight);

}  // namespace plx

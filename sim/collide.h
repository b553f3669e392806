#pragma once
#include "sim/ball.h"

namespace plx {

// Elastic collisions: every pair (i, j), i < j, of balls 1..last whose discs touch and whose
// centres approach gets its normal velocity parts exchanged by the 1-D elastic rule
// (masses from Ball::mass). Pairs are handled in order and in place; positions never change.
// A pair on a common centre has no line of centres and is left as it is.
void resolveCollisions(BallList& balls);

}  // namespace plx

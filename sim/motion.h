#pragma once
#include "sim/ball.h"
#include "sim/field.h"

namespace plx {

// Moves every ball (slot 0 included, which stays zero) by its velocity, or reverses a
// velocity component instead when the step would carry the centre out of its band
// [radius - half, half - radius] on that axis while moving outwards.
void moveBalls(BallList& balls, float halfWidth, float halfHeight);

// The same on a shaped field: the band on each axis is the one the shape gives the ball along
// its row (horizontal) or column (vertical), with the same rule. The vertical test sees the
// ball where the horizontal step left it, so a ball never cuts a corner into a hidden part.
// A whole shape runs the pass above.
void moveBalls(BallList& balls, const FieldShape& shape);

}  // namespace plx

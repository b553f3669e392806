#pragma once
// Placement of a fresh random field.
#include "sim/ball.h"
#include "sim/random.h"

namespace plx {

// radius^(1/3) in double, stored as float; 0 for a radius that is not positive.
float massOf(float radius);

// Fills one ball as a fresh field places it: radius (a random fraction of ballSize when
// randomSize), centre within +-(half extent - ballSize), each velocity component in
// [-ballSpeed, ballSpeed). Draws u in the order radius (only with randomSize), x, y, vx, vy.
// Colour and the drawn position are left alone.
void placeBall(Ball& b, RandomSource& rnd, bool randomSize, float halfWidth, float halfHeight,
               float ballSize, float ballSpeed);

}  // namespace plx

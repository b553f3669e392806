#pragma once
// Edits of the ball list made by the mouse gestures between ticks.
#include "sim/ball.h"

namespace plx {

// Removes every ball whose centre lies strictly inside the rectangle spanned by the two
// corners (given in any order). Each hole is filled with the ball that is last at that
// moment, which is then tested in its turn. Calls onRemoved() after each removal.
template <class OnRemoved>
void removeBallsInside(BallList& balls, float ax, float ay, float bx, float by, OnRemoved onRemoved) {
    auto between = [](float v, float a, float b) { return (a < v && v < b) || (b < v && v < a); };
    int i = 1;
    while (i <= lastIndex(balls)) {
        const Ball& b = balls[i];
        if (between(b.x, ax, bx) && between(b.y, ay, by)) {
            balls[i] = balls.back();
            balls.pop_back();
            onRemoved();
        } else {
            ++i;
        }
    }
}

// Appends the ball launched from the anchor by a release at (releaseX, releaseY): it flies
// away from the release point at (anchor - release) / 20 per tick, red, of the given radius.
// Returns false, adding nothing, when the list already ends at the largest index.
bool launchBall(BallList& balls, float anchorX, float anchorY, float releaseX, float releaseY,
                float radius);

}  // namespace plx

#include "sim/field.h"

#include <cmath>

namespace plx {

float massOf(float radius) {
    // pow of a negative base is NaN; radii are never negative here, but keep NaN out regardless.
    if (!(radius > 0)) return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(radius), 1.0 / 3.0));
}

void placeBall(Ball& b, RandomSource& rnd, bool randomSize, float halfWidth, float halfHeight,
               float ballSize, float ballSpeed) {
    const double size = ballSize;
    b.radius = randomSize ? static_cast<float>(rnd.next() * size) : ballSize;
    const double mx = static_cast<double>(halfWidth) - size;
    const double my = static_cast<double>(halfHeight) - size;
    b.x = static_cast<float>(2.0 * rnd.next() * mx - mx);
    b.y = static_cast<float>(2.0 * rnd.next() * my - my);
    const double speed = ballSpeed;
    b.vx = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.vy = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.mass = massOf(b.radius);
}

}  // namespace plx

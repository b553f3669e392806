#pragma once
// Balls for tests: comparing records and bits, and small lists whose balls can be told apart.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "sim/ball.h"

namespace plx::test {

// The bits of a number, for comparisons where -0 and 0, or two NaNs, must be told apart.
inline uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline uint64_t bitsOf(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline bool sameBall(const Ball& a, const Ball& b) {
    return a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy && a.radius == b.radius &&
           a.mass == b.mass && a.color == b.color && a.drawnX == b.drawnX && a.drawnY == b.drawnY;
}

inline bool allZero(const Ball& b) { return sameBall(b, Ball{}); }

inline bool finiteBall(const Ball& b) {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy) &&
           std::isfinite(b.radius) && std::isfinite(b.mass) && std::isfinite(b.drawnX) &&
           std::isfinite(b.drawnY);
}

// A ball with the given centre, velocity, radius and mass (1 unless stated).
inline Ball ball(float x, float y, float vx, float vy, float radius, float mass = 1.0f) {
    Ball b;
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    b.radius = radius;
    b.mass = mass;
    return b;
}

// The same with the mass of its radius, radius^(1/3).
inline Ball sizedBall(float x, float y, float vx, float vy, float radius) {
    return ball(x, y, vx, vy, radius, static_cast<float>(std::cbrt(static_cast<double>(radius))));
}

// A field of n balls in a box of half size (hw, hh), radii in [rmin, rmax], speeds up to speed,
// the same for the same seed.
inline BallList randomField(unsigned seed, int n, float hw, float hh, float rmin, float rmax, float speed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ux(-hw, hw), uy(-hh, hh), ur(rmin, rmax), uv(-speed, speed);
    BallList balls(1);
    for (int i = 0; i < n; ++i) {
        const float x = ux(rng), y = uy(rng), r = ur(rng), vx = uv(rng), vy = uv(rng);
        balls.push_back(sizedBall(x, y, vx, vy, r));
    }
    return balls;
}

// A ball at (x, y) that carries its id in its colour, velocity and drawn position, so that it
// can be recognised after the list was edited.
inline Ball at(float x, float y, int32_t id, float radius = 50) {
    Ball b;
    b.x = x;
    b.y = y;
    b.vx = static_cast<float>(id);
    b.vy = static_cast<float>(-id);
    b.radius = radius;
    b.mass = static_cast<float>(std::cbrt(static_cast<double>(radius)));
    b.color = id;
    b.drawnX = static_cast<float>(id) + 0.5f;
    b.drawnY = static_cast<float>(id) + 0.25f;
    return b;
}

// Balls 1 to 20 at x = 100, 200, ..., 2000 on the line y = 0.
inline BallList twentyInARow() {
    BallList balls = {Ball{}};
    for (int i = 1; i <= 20; ++i) balls.push_back(at(100.0f * i, 0, i));
    return balls;
}

}  // namespace plx::test

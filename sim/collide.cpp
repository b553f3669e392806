#include "sim/collide.h"

namespace plx {
namespace {
inline float f(double v) { return static_cast<float>(v); }

void collidePair(Ball& bi, Ball& bj) {
    const float dx = f(static_cast<double>(bj.x) - bi.x);
    const float dy = f(static_cast<double>(bj.y) - bi.y);
    const float d2 = f(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    const double sum = static_cast<double>(bi.radius) + bj.radius;
    const float limit = f(sum * sum);
    if (d2 > limit) return;
    // Coincident centres (two balls launched from one point): every part below would be 0/0.
    if (d2 == 0.0f) return;

    const double X = dx, Y = dy, D = d2;
    const double vxi = bi.vx, vyi = bi.vy, vxj = bj.vx, vyj = bj.vy;
    const float nxi = f(X * (Y * vyi + X * vxi) / D);
    const float nyi = f(Y * (Y * vyi + X * vxi) / D);
    const float txi = f(Y * (Y * vxi - X * vyi) / D);
    const float tyi = f(X * (X * vyi - Y * vxi) / D);
    const float nxj = f(X * (Y * vyj + X * vxj) / D);
    const float nyj = f(Y * (Y * vyj + X * vxj) / D);
    const float txj = f(Y * (Y * vxj - X * vyj) / D);
    const float tyj = f(X * (X * vyj - Y * vxj) / D);

    const float closing = f(Y * (static_cast<double>(nyj) - nyi) + X * (static_cast<double>(nxj) - nxi));
    if (closing >= 0.0f) return;  // moving apart or sliding past

    const double mi = bi.mass, mj = bj.mass;
    const double msum = mj + mi;
    if (msum == 0.0) return;  // two massless balls: nothing to exchange
    bi.vx = f(((mi - mj) * vxi + (2.0 * mj) * (static_cast<double>(nxj) + txi)) / msum);
    bi.vy = f(((mi - mj) * vyi + (2.0 * mj) * (static_cast<double>(nyj) + tyi)) / msum);
    bj.vx = f(((mj - mi) * vxj + (2.0 * mi) * (static_cast<double>(nxi) + txj)) / msum);
    bj.vy = f(((mj - mi) * vyj + (2.0 * mi) * (static_cast<double>(nyi) + tyj)) / msum);
}
}  // namespace

void resolveCollisions(BallList& balls) {
    const int last = lastIndex(balls);
    for (int i = 1; i < last; ++i)
        for (int j = i + 1; j <= last; ++j) collidePair(balls[i], balls[j]);
}

}  // namespace plx

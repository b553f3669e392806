// Differential: fields of up to a few hundred balls built from the bytes (odd values among them:
// NaN, infinities, huge and negative radii, shared centres, zero masses), a few ticks each by the
// all-pairs pass and by the collision pass on one thread, on a pool of 2 to 8 threads, and
// with its ordered response shared out over that pool, with the default and with tiny pair
// budgets; and the rings drawn plainly and in bands on the pool
// (many radii: the ring tables are evicted). Any difference in a bit or a pixel aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "screen/raster.h"
#include "sim/collide.h"
#include "sim/motion.h"
#include "sim/workers.h"

namespace {
float odd(FuzzedDataProvider& in, float ordinary) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -std::numeric_limits<float>::infinity();
    case 3: return in.ConsumeFloatingPoint<float>();  // anything, huge and tiny
    case 4: return 0.0f;
    case 5: return -ordinary;
    default: return ordinary;
    }
}

void fail(const char* what, int tick) {
    std::fprintf(stderr, "%s differs from the plain pass at tick %d\n", what, tick);
    std::abort();
}

std::shared_ptr<plx::Workers> pool(int threads) {
    static std::shared_ptr<plx::Workers> pools[9];
    if (!pools[threads]) pools[threads] = std::make_shared<plx::Workers>(threads);
    return pools[threads];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int n = in.ConsumeIntegralInRange(2, 400);
    const float hw = static_cast<float>(in.ConsumeIntegralInRange(0, 20000));
    const float hh = static_cast<float>(in.ConsumeIntegralInRange(0, 20000));
    const float rmax = static_cast<float>(in.ConsumeIntegralInRange(0, 6000));
    const float speed = static_cast<float>(in.ConsumeIntegralInRange(0, 200));
    const int threads = in.ConsumeIntegralInRange(2, 8);
    const size_t budget = in.ConsumeBool() ? 64 + in.ConsumeIntegralInRange(0, 2000) : 0;
    const int ticks = in.ConsumeIntegralInRange(1, 3);
    const bool oddValues = in.ConsumeBool();
    // A tiny budget splits the pairs into many rounds, each a job handed to the pool: at most
    // about 50 rounds a tick (n * n / 2 pairs touching at most), so that an input takes well
    // under a second even with 8 threads on 2 busy cores.
    if (budget) n = std::min(n, std::max(2, static_cast<int>(std::sqrt(100.0 * static_cast<double>(budget)))));

    plx::BallList balls(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        plx::Ball& b = balls[static_cast<size_t>(i)];
        // Now and then the centre of an earlier ball: shared centres.
        if (i > 1 && in.ConsumeIntegralInRange(0, 9) == 0) {
            const plx::Ball& o = balls[static_cast<size_t>(in.ConsumeIntegralInRange(1, i - 1))];
            b.x = o.x;
            b.y = o.y;
        } else {
            b.x = static_cast<float>((in.ConsumeProbability<double>() * 2 - 1) * hw);
            b.y = static_cast<float>((in.ConsumeProbability<double>() * 2 - 1) * hh);
        }
        b.vx = static_cast<float>((in.ConsumeProbability<double>() * 2 - 1) * speed);
        b.vy = static_cast<float>((in.ConsumeProbability<double>() * 2 - 1) * speed);
        b.radius = static_cast<float>(in.ConsumeProbability<double>() * rmax);
        b.mass = in.ConsumeIntegralInRange(0, 7) == 0 ? 0.0f : static_cast<float>(std::cbrt(std::fabs(b.radius)));
        if (oddValues) {
            b.x = odd(in, b.x);
            b.y = odd(in, b.y);
            b.vx = odd(in, b.vx);
            b.radius = odd(in, b.radius);
        }
        b.color = in.ConsumeIntegral<int32_t>() & 0xFFFFFF;
        b.drawnX = b.x;
        b.drawnY = b.y;
    }

    plx::BallList ref = balls, one = balls, threaded = balls, shared = balls;
    plx::CollisionPass onePass(0), threadedPass(0), sharedPass(0);
    threadedPass.setWorkers(pool(threads), 0);
    threadedPass.forceThreads(threads, false);  // every tick on the pool (not as the choice climbs)
    // The ordered response shared out over every thread of the pool but one, from the first tick.
    const int sharedThreads = threads < 3 ? 3 : threads;
    sharedPass.setWorkers(pool(sharedThreads), 0);
    sharedPass.setSharedResponse(sharedThreads - 1, 0, 1);
    sharedPass.forceThreads(sharedThreads, true);
    if (budget) {
        onePass.setPairBudget(budget);
        threadedPass.setPairBudget(budget);
        sharedPass.setPairBudget(budget);
    }
    const size_t bytes = balls.size() * sizeof(plx::Ball);
    for (int t = 0; t < ticks; ++t) {
        plx::moveBalls(ref, hw, hh);
        plx::moveBalls(one, hw, hh);
        plx::moveBalls(threaded, hw, hh);
        plx::moveBalls(shared, hw, hh);
        plx::resolveCollisionsAllPairs(ref);
        onePass.run(one);
        threadedPass.run(threaded);
        sharedPass.run(shared);
        if (std::memcmp(ref.data(), one.data(), bytes) != 0) fail("the one-thread pass", t);
        if (std::memcmp(ref.data(), threaded.data(), bytes) != 0) fail("the threaded pass", t);
        if (std::memcmp(ref.data(), shared.data(), bytes) != 0) fail("the pass with the response shared out", t);
    }

    // The rings of the last state, plainly and in bands, on a small surface.
    const int w = 1 + static_cast<int>(hw / 15) % 400, h = 1 + static_cast<int>(hh / 15) % 700;
    plx::RasterSurface plain(w, h, 15.0, 0), banded(w, h, 15.0, 0);
    banded.setWorkers(pool(threads), 0);
    for (plx::RasterSurface* s : {&plain, &banded}) {
        s->scale(-hw, -hh, hw, hh);
        s->setDrawWidth(1 + static_cast<int>(rmax) % 6);
        s->drawRings(ref);
    }
    for (int y = 0; y < h; ++y)
        if (std::memcmp(plain.pixels() + static_cast<size_t>(y) * plain.stride(),
                        banded.pixels() + static_cast<size_t>(y) * banded.stride(), static_cast<size_t>(w) * 4) != 0)
            fail("the banded drawing", ticks);
    std::vector<plx::PixelRect> a, b;
    plain.takeDirtyRects(a);
    banded.takeDirtyRects(b);
    if (a.size() != b.size()) fail("the changed boxes of the banded drawing", ticks);
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].left != b[k].left || a[k].top != b[k].top || a[k].right != b[k].right || a[k].bottom != b[k].bottom)
            fail("a changed box of the banded drawing", ticks);
    return 0;
}

// Banded drawing and threaded pair finding against the plain passes on one thread: the same
// pixels, the same changed boxes and the same balls, bit for bit.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/workers.h"
#include "screen/frmScreen.h"
#include "screen/raster.h"
#include "screen/nullScreenHost.h"
#include "settings/memoryRegistry.h"
#include "sim/motion.h"
#include "tests/support/surfaces.h"

using namespace plx;
using plx::test::samePixels;

namespace {

// A running screen over its own surface and registry; the clock gives the same field to twins.
struct Screen {
    Screen(int w, int h, int count, bool randomSize) : surface(w, h, 15, kDesignBackColor) {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(count);
        reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = randomSize ? "1" : "0";
        reg.values[std::string(settingsRoot) + "SPEED_MAL"] = "60";
        screen.start();
    }
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface;
    NullScreenHost host;
    uint64_t clock = 12345;
    FrmScreen screen{surface, host, store, [this] { return clock += 7; }};
};

void expectSameBoxes(RasterSurface& a, RasterSurface& b) {
    std::vector<PixelRect> ra, rb;
    a.takeDirtyRects(ra);
    b.takeDirtyRects(rb);
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t i = 0; i < ra.size(); ++i) {
        EXPECT_EQ(ra[i].left, rb[i].left);
        EXPECT_EQ(ra[i].top, rb[i].top);
        EXPECT_EQ(ra[i].right, rb[i].right);
        EXPECT_EQ(ra[i].bottom, rb[i].bottom);
    }
}

}  // namespace

TEST(Bands, TicksGiveThePixelsBoxesAndBallsOfOneThread) {
    // More threads than a small machine has are capped at its cores; 2 bands at least on any.
    const int threads = std::max(2, std::min(Workers::cores(), 6));
    struct Case {
        const char* what;
        int w, h, count;
        bool randomSize;
    } const cases[] = {
        {"crowded full size", 320, 240, 600, false},
        {"random sizes", 400, 300, 1500, true},
        {"few rows per band", 300, 70, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen one(c.w, c.h, c.count, c.randomSize), banded(c.w, c.h, c.count, c.randomSize);
        banded.screen.useThreads(threads, 0);  // one pool for the bands and the collision pass
        ASSERT_EQ(one.screen.balls.size(), banded.screen.balls.size());
        expectSameBoxes(one.surface, banded.surface);
        for (int t = 0; t < 25; ++t) {
            one.screen.frameTick();
            banded.screen.frameTick();
            ASSERT_TRUE(samePixels(one.surface, banded.surface)) << "tick " << t;
            expectSameBoxes(one.surface, banded.surface);
            ASSERT_EQ(0, std::memcmp(one.screen.balls.data(), banded.screen.balls.data(),
                                     one.screen.balls.size() * sizeof(Ball)));
        }
    }
}

TEST(Bands, OverlappingRingsAcrossBandEdgesKeepTheirOrder) {
    // Later erases cut into earlier rings; rings straddle band edges and the surface's edges.
    // The pen differs from the ring pen too.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-300, 5000), r(0, 900);
    BallList balls(1);
    for (int i = 0; i < 400; ++i) {
        Ball b;
        b.x = u(rng);
        b.y = u(rng) * 0.6f;
        b.drawnX = b.x + 40;
        b.drawnY = b.y - 25;
        b.radius = r(rng);
        b.color = static_cast<int32_t>(rng() & 0xFFFFFF);
        balls.push_back(b);
    }
    // The bands follow the threads that pay (the collision pass's choice): every count gives
    // the same pixels, the caller's thread alone among them.
    const BallList start = balls;
    for (int paying : {INT_MAX, 1, 2, 3})
        for (int pen : {4, 9}) {
            balls = start;
            RasterSurface one(300, 200, 15, 0), banded(300, 200, 15, 0);
            auto pool = std::make_shared<Workers>(std::max(2, Workers::cores()));
            pool->setPayingThreads(paying);
            banded.setWorkers(pool, 0);
            one.setDrawWidth(pen);
            banded.setDrawWidth(pen);
            one.setDrawStyle(pen == 4 ? kDrawInsideSolid : kDrawSolid);
            banded.setDrawStyle(pen == 4 ? kDrawInsideSolid : kDrawSolid);
            for (int pass = 0; pass < 3; ++pass) {
                one.drawRings(balls);
                banded.drawRings(balls);
                ASSERT_TRUE(samePixels(one, banded)) << "paying " << paying << " pen " << pen << " pass " << pass;
                expectSameBoxes(one, banded);
                for (Ball& b : balls) b.x += 33;
            }
        }
}

TEST(Bands, WorkersRunEveryBandOnceAcrossManyJobs) {
    Workers workers(std::max(2, std::min(Workers::cores(), 4)));
    std::vector<int> hits(37);
    for (int job = 0; job < 300; ++job) {
        const int bands = 1 + job % 37;
        workers.run(bands, [&](int b) { ++hits[b]; });
    }
    int total = 0;
    for (int h : hits) total += h;
    int want = 0;
    for (int job = 0; job < 300; ++job) want += 1 + job % 37;
    EXPECT_EQ(total, want);
    EXPECT_EQ(hits[0], 300);
}

namespace {
// A raster surface that notes the pool it is handed for its bands.
class PoolNotingSurface : public RasterSurface {
public:
    PoolNotingSurface() : RasterSurface(320, 240, 15, kDesignBackColor) {}
    void setWorkers(std::shared_ptr<Workers> workers, int fromBalls) override {
        pool = workers;
        from = fromBalls;
        ++calls;
        RasterSurface::setWorkers(std::move(workers), fromBalls);
    }
    std::shared_ptr<Workers> pool;
    int from = -1, calls = 0;
};
}  // namespace

// The screen's threads reach the drawing pass too: a large field draws its rings in bands on
// the pool (the same pixels, so only the hand-over shows it), from the same field size as the
// collision pass; one thread hands no pool.
TEST(Bands, TheScreensPoolIsHandedToTheDrawingPass) {
    MemoryRegistry reg;
    SettingsStore store{reg};
    PoolNotingSurface surface;
    NullScreenHost host;
    FrmScreen screen{surface, host, store, [] { return uint64_t{99}; }};
    if (Workers::cores() < 2) GTEST_SKIP() << "one core: no pool";
    const int threads = std::min(4, Workers::cores());
    screen.useThreads(threads);
    ASSERT_EQ(surface.calls, 1);
    ASSERT_NE(surface.pool, nullptr);
    EXPECT_EQ(surface.pool->threads(), threads);
    EXPECT_EQ(surface.from, FrmScreen::kThreadedFromBalls);
    screen.useThreads(1);
    EXPECT_EQ(surface.calls, 2);
    EXPECT_EQ(surface.pool, nullptr);
}

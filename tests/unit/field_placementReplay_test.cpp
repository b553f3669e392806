// start's placement, replayed: the clock readings that start took are fed into a second random
// source, which must give every ball's values, drawn in the order radius (with random sizes
// only), x, y, vx, vy, after one re-seed per ball.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "sim/random.h"
#include "tests/support/balls.h"

using namespace plx;
using plx::test::bitsOf;

namespace {
float single(double v) { return static_cast<float>(v); }

struct Replay {
    explicit Replay(uint64_t clockStep) : step(clockStep) {
        const std::string root = settingsRoot;
        reg.values[root + "MAX_MAL"] = "25";
        reg.values[root + "SIZE_MAL"] = "400";
        reg.values[root + "SPEED_MAL"] = "15";
        reg.values[root + "COLOR_FON"] = "16711680";
    }
    // The clock: logged into the registry's log, so that its order against the reads shows.
    uint64_t readClock() {
        reg.log.push_back("clock");
        readings.push_back(now);
        now += step;
        return readings.back();
    }
    void setRandomSize(bool on) { reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = on ? "1" : "0"; }

    // Checks the field of the last start against the replay source, which carries on from
    // the previous start just as the screen's own source does.
    void check(bool randomSize, size_t firstReading) {
        const auto& balls = screen.balls;
        const int n = static_cast<int>(balls.size()) - 1;
        ASSERT_EQ(readings.size() - firstReading, static_cast<size_t>(n)) << "one clock reading per ball";
        const double size = screen.ballSize, speed = screen.ballSpeed;
        const double mx = static_cast<double>(screen.halfWidth) - size;
        const double my = static_cast<double>(screen.halfHeight) - size;
        for (int i = 1; i <= n; ++i) {
            SCOPED_TRACE("ball " + std::to_string(i));
            source.reseed(readings[firstReading + i - 1]);
            const float radius = randomSize ? single(source.next() * size) : static_cast<float>(size);
            const double ux = source.next(), uy = source.next(), uvx = source.next(), uvy = source.next();
            const Ball& b = balls[i];
            EXPECT_EQ(bitsOf(b.radius), bitsOf(radius));
            EXPECT_EQ(bitsOf(b.x), bitsOf(single(2 * ux * mx - mx)));
            EXPECT_EQ(bitsOf(b.y), bitsOf(single(2 * uy * my - my)));
            EXPECT_EQ(bitsOf(b.vx), bitsOf(single(2 * speed * uvx - speed)));
            EXPECT_EQ(bitsOf(b.vy), bitsOf(single(2 * speed * uvy - speed)));
        }
        // Per ball: the re-seed first, then the random-size setting.
        std::vector<std::string> perBall;
        for (const std::string& e : reg.log)
            if (e == "clock" || e == "R " + std::string(settingsRoot) + "SIZE_RANDOM") perBall.push_back(e);
        ASSERT_EQ(perBall.size() % 2, 0u);
        for (size_t k = 0; k < perBall.size(); k += 2) {
            EXPECT_EQ(perBall[k], "clock") << k;
            EXPECT_NE(perBall[k + 1], "clock") << k;
        }
    }

    uint64_t step, now = 1234567;
    std::vector<uint64_t> readings;
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{1024, 768, 15, 16744576};
    NullScreenHost host;
    FrmScreen screen{surface, host, store, [this] { return readClock(); }};
    RandomSource source;
};
}  // namespace

TEST(PlacementReplay, EveryDrawInOrderAfterOneReseedPerBall) {
    // A moving clock, and one that stands still between re-seeds.
    for (uint64_t step : {uint64_t{15625}, uint64_t{0}}) {
        SCOPED_TRACE("clock step " + std::to_string(step));
        Replay r(step);
        r.setRandomSize(true);
        r.screen.start();
        r.check(true, 0);
        // A second start carries on: it re-seeds once per ball again, with sizes off now.
        r.setRandomSize(false);
        const size_t before = r.readings.size();
        r.screen.start();
        r.check(false, before);
    }
}

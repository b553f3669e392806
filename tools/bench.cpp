// Benchmarks of the frame tick's work: motion, collisions and the drawing pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memory_registry.h"
#include "sim/collide.h"
#include "sim/motion.h"

using namespace plx;

namespace {
struct Field {
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{1920, 1080, 15.0, kDesignBackColor};
    NullScreenHost host;
    uint64_t clock = 1;
    FrmScreen screen{surface, host, store, [this] { return clock++; }};
    explicit Field(int count) {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(count);
        screen.start();
    }
};
}  // namespace

// The whole tick of a running field (no window copy).
static void BM_FrameTick(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    std::vector<plx::PixelRect> boxes;
    for (auto _ : state) {
        f.screen.frameTick();
        f.surface.takeDirtyRects(boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
}
BENCHMARK(BM_FrameTick)->Arg(20)->Arg(200)->Arg(1000);

static void BM_Collisions(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        resolveCollisions(f.screen.balls);
    }
}
BENCHMARK(BM_Collisions)->Arg(20)->Arg(200)->Arg(1000);

// One default ring (400 twips, 4 px pen) erased and drawn.
static void BM_Ring(benchmark::State& state) {
    RasterSurface s(1920, 1080, 15.0, 0);
    float x = 0;
    for (auto _ : state) {
        s.circle(x, 5000, 400, 0xFF0000);
        x = x > 20000 ? 0 : x + 15;
    }
}
BENCHMARK(BM_Ring);

BENCHMARK_MAIN();

// Benchmarks of the frame tick's work: the tick as the window runs it, the collision pass, the
// all-pairs reference pass, and the ring, each beside the plain way it replaces; the tick and
// the collision pass at several thread counts. Fields are
// full-screen 1024 x 768 pixels (the test desktop) with the default settings except the ball
// count and "SIZE_RANDOM" (second argument: 1 random sizes, 0 full size).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/workers.h"
#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "sim/collide.h"
#include "sim/motion.h"

using namespace plx;

namespace {
struct Field {
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{1024, 768, 15.0, kDesignBackColor};
    NullScreenHost host;
    uint64_t clock = 1;
    FrmScreen screen{surface, host, store, [this] { return clock++; }};
    // threads 0: all cores, as the window runs it.
    Field(int count, bool randomSize, int threads = 0, int size = 400, const std::vector<FieldRect>& monitors = {}) {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(count);
        reg.values[std::string(settingsRoot) + "SIZE_MAL"] = std::to_string(size);
        reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = randomSize ? "1" : "0";
        screen.useThreads(threads > 0 ? threads : Workers::cores());
        screen.start(monitors);
        // A few ticks first: the first ones erase at the centre. Pool fields run until the
        // collision pass's choice of threads has had time to climb (a few dozen ticks).
        const int warm = count >= 1500 ? 50 : 3;
        for (int i = 0; i < warm; ++i) screen.frameTick();
    }
};

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {20, 1000, 5000, 8000, 32767})
        for (int random : {1, 0}) b->Args({n, random});
    b->ArgNames({"balls", "random"})->Unit(benchmark::kMicrosecond);
}
}  // namespace

// The whole tick as the window runs it (no copy to the window), with the share of ticks whose
// collision pass ran on a rung other than the one its choice settled on ("trying") and the
// threads of that rung at the end ("threads").
static void BM_FrameTick(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<PixelRect> boxes;
    const CollisionPass& pass = f.screen.collisionPass();
    int64_t trying = 0;
    for (auto _ : state) {
        f.screen.frameTick();
        f.surface.takeDirtyRects(boxes);
        benchmark::DoNotOptimize(boxes.data());
        const ThreadChoice& c = pass.threadChoice();
        if (pass.stats().threads != c.rungs()[c.settled()].threads) ++trying;
    }
    const ThreadChoice& c = pass.threadChoice();
    state.counters["trying"] = static_cast<double>(trying) / static_cast<double>(state.iterations());
    state.counters["threads"] = c.rungs()[c.settled()].threads;
}
BENCHMARK(BM_FrameTick)->Apply(sizes);

// The tick as it was: all pairs, one thread, a square root per ring row.
static void BM_FrameTickAllPairs(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<PixelRect> boxes;
    BallList& balls = f.screen.balls;
    for (auto _ : state) {
        moveBalls(balls, f.screen.halfWidth, f.screen.halfHeight);
        resolveCollisionsAllPairs(balls);
        const int last = lastIndex(balls);
        for (int i = 1; i <= last; ++i) {
            Ball& b = balls[i];
            f.surface.circleByScan(b.drawnX, b.drawnY, b.radius, f.surface.backColor());
            f.surface.circleByScan(b.x, b.y, b.radius, b.color);
            b.drawnX = b.x;
            b.drawnY = b.y;
        }
        f.surface.takeDirtyRects(boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
}
BENCHMARK(BM_FrameTickAllPairs)->Apply(sizes);

// Motion and the collision pass (broad phase), as the window runs it.
static void BM_Collisions(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    CollisionPass& pass = f.screen.collisionPass();
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
    }
    state.counters["responders"] = pass.stats().responders;
}
BENCHMARK(BM_Collisions)->Apply(sizes);

// The same on one thread.
static void BM_CollisionsOneThread(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    CollisionPass pass;
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
    }
}
BENCHMARK(BM_CollisionsOneThread)->Apply(sizes);

// Motion and the all-pairs reference pass.
static void BM_CollisionsAllPairs(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        resolveCollisionsAllPairs(f.screen.balls);
    }
}
BENCHMARK(BM_CollisionsAllPairs)->Apply(sizes);

// The motion pass alone, as the tick runs it: on one monitor, and on two of different sizes
// (400 x 600 pixels left of 624 x 768, tops aligned).
static void BM_Motion(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.fieldShape());
        benchmark::DoNotOptimize(f.screen.balls.data());
    }
}
BENCHMARK(BM_Motion)->Apply(sizes);

static void BM_MotionOnUnequalMonitors(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0, 0, 400,
            {{0, 0, 400 * 15, 600 * 15}, {400 * 15, 0, 1024 * 15, 768 * 15}});
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.fieldShape());
        benchmark::DoNotOptimize(f.screen.balls.data());
    }
}
BENCHMARK(BM_MotionOnUnequalMonitors)->Apply(sizes);

// The tick and the collision pass at 1, 2, 4, 8 and all threads (third argument, 0: all).
void threadCounts(benchmark::internal::Benchmark* b) {
    for (int n : {5000, 8000, 32767})
        for (int random : {1, 0})
            for (int threads : {1, 2, 4, 8, 0}) b->Args({n, random, threads});
    b->ArgNames({"balls", "random", "threads"})->Unit(benchmark::kMicrosecond);
}

static void BM_FrameTickThreads(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<int>(state.range(2)));
    std::vector<PixelRect> boxes;
    for (auto _ : state) {
        f.screen.frameTick();
        f.surface.takeDirtyRects(boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
}
BENCHMARK(BM_FrameTickThreads)->Apply(threadCounts);

static void BM_CollisionsThreads(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<int>(state.range(2)));
    CollisionPass& pass = f.screen.collisionPass();
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
    }
    state.counters["responders"] = pass.stats().responders;
}
BENCHMARK(BM_CollisionsThreads)->Apply(threadCounts);

// The collision pass on all threads with its ordered response on the caller's thread alone
// (third argument 1) or shared out over up to that many threads (one fewer than the pool's),
// whatever the pool's size and the field's pairs.
void responderCounts(benchmark::internal::Benchmark* b) {
    for (int n : {1500, 3000, 5000, 8000, 32767})
        for (int random : {1, 0})
            for (int responders : {1, 2, 4, 8, 12, 16}) b->Args({n, random, responders});
    b->ArgNames({"balls", "random", "responders"})->Unit(benchmark::kMicrosecond);
}

static void BM_CollisionsResponders(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    CollisionPass& pass = f.screen.collisionPass();
    pass.setSharedResponse(static_cast<int>(state.range(2)), 0, 3);
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
    }
    state.counters["responders"] = pass.stats().responders;
    state.counters["pairs"] = static_cast<double>(pass.stats().pairs);
}
BENCHMARK(BM_CollisionsResponders)->Apply(responderCounts);

// The collision pass on each rung that its choice of threads goes by (third argument: the
// rung, from the caller's thread alone up), forced, beside the pass's own choice (rung -1),
// which prints the rung it settled on.
void rungs(benchmark::internal::Benchmark* b) {
    ThreadChoice ladder;
    ladder.setThreads(Workers::cores(), CollisionPass::kShareFromCores);
    for (int n : {5000, 8000, 32767})
        for (int random : {1, 0})
            for (int rung = -1; rung < static_cast<int>(ladder.rungs().size()); ++rung) b->Args({n, random, rung});
    b->ArgNames({"balls", "random", "rung"})->Unit(benchmark::kMicrosecond);
}

static void BM_CollisionsRung(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), state.range(1) != 0);
    CollisionPass& pass = f.screen.collisionPass();
    const int rung = static_cast<int>(state.range(2));
    if (rung >= 0) {
        const ThreadChoice::Rung r = pass.threadChoice().rungs()[rung];
        pass.forceThreads(r.threads, r.shared);
    }
    double cpu = 0;
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
        cpu += pass.stats().cpuSeconds;
    }
    // The whole process's CPU time per pass (every thread's), beside the caller's in "CPU".
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
    state.counters["threads"] = pass.stats().threads;
    state.counters["responders"] = pass.stats().responders;
    state.counters["settled"] = pass.threadChoice().settled();
}
BENCHMARK(BM_CollisionsRung)->Apply(rungs);

// Crowded to densest fields (full size 1500 to 32767: at 32767 every ball touches every other)
// on one thread: the collision pass against the all-pairs pass.
void denseSizes(benchmark::internal::Benchmark* b) {
    for (int size : {1500, 3000, 6000, 12000, 32767}) b->Args({4000, size});
    b->Args({1000, 32767})->ArgNames({"balls", "size"})->Unit(benchmark::kMillisecond);
}

static void BM_DenseOneThread(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), false, 1, static_cast<int>(state.range(1)));
    CollisionPass pass;
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        pass.run(f.screen.balls);
    }
}
BENCHMARK(BM_DenseOneThread)->Apply(denseSizes);

static void BM_DenseAllPairs(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)), false, 1, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        moveBalls(f.screen.balls, f.screen.halfWidth, f.screen.halfHeight);
        resolveCollisionsAllPairs(f.screen.balls);
    }
}
BENCHMARK(BM_DenseAllPairs)->Apply(denseSizes);

// One default ring (400 twips, 4 px pen) from its span table, and by the scan converter.
static void BM_Ring(benchmark::State& state) {
    RasterSurface s(1920, 1080, 15.0, 0);
    float x = 0;
    for (auto _ : state) {
        s.circle(x, 5000, 400, 0xFF0000);
        x = x > 20000 ? 0 : x + 15;
    }
}
BENCHMARK(BM_Ring);

static void BM_RingScan(benchmark::State& state) {
    RasterSurface s(1920, 1080, 15.0, 0);
    float x = 0;
    for (auto _ : state) {
        s.circleByScan(x, 5000, 400, 0xFF0000);
        x = x > 20000 ? 0 : x + 15;
    }
}
BENCHMARK(BM_RingScan);

BENCHMARK_MAIN();

// The screen with random settings, gestures, ticks and pulses over a small raster: nothing
// crashes, hangs or reads out of bounds, slot 0 stays all zero, and every ball stays finite
// (all the inputs are finite).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "tests/support/balls.h"

namespace {
// Plays one fuzzer input as a session on a screen: the first bytes choose the surface size, the
// stored settings and the clock, the rest up to 200 steps of pointer events, ticks, restarts,
// resizes and dirty-box queries. The state is checked after the first start and after each step,
// and a broken rule aborts, which the fuzzer reports as a crash. Time is a counter seeded from the
// input, so a replay does not depend on the real clock.
void checkState(const plx::FrmScreen& s, const char* after) {
    if (s.balls.empty()) return;  // before the first start
    const plx::Ball& z = s.balls[0];
    if (!plx::test::allZero(z)) {
        std::fprintf(stderr, "slot 0 is no longer all zero after %s\n", after);
        std::abort();
    }
    for (size_t i = 1; i < s.balls.size(); ++i)
        if (!plx::test::finiteBall(s.balls[i])) {
            // finiteBall also tests drawnX and drawnY, which are not printed: if all the numbers
            // shown are finite, the drawn position is at fault.
            const plx::Ball& b = s.balls[i];
            std::fprintf(stderr, "ball %zu is not finite after %s: %g %g %g %g r %g m %g\n", i, after, b.x, b.y,
                         b.vx, b.vy, b.radius, b.mass);
            std::abort();
        }
    if (!std::isfinite(s.pulseRadius)) {
        std::fprintf(stderr, "the pulse radius is not finite after %s\n", after);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Once the bytes run out, a ranged draw gives its lower bound, so an empty input still makes a
    // full setup: a 1 by 1 surface, MAX_MAL -3, SIZE_MAL -32768.
    FuzzedDataProvider in(data, size);
    int width = in.ConsumeIntegralInRange(1, 96), height = in.ConsumeIntegralInRange(1, 96);
    plx::MemoryRegistry reg;
    const std::string root = plx::settingsRoot;
    // Counts stay small so that a run stays quick; sizes, speeds and colours take any value.
    reg.values[root + "MAX_MAL"] = std::to_string(in.ConsumeIntegralInRange(-3, 24));
    reg.values[root + "SIZE_MAL"] = std::to_string(in.ConsumeIntegral<int16_t>());
    reg.values[root + "SPEED_MAL"] = std::to_string(in.ConsumeIntegral<int16_t>());
    reg.values[root + "COLOR_FON"] = std::to_string(in.ConsumeIntegral<int32_t>());
    reg.values[root + "SIZE_RANDOM"] = std::to_string(in.ConsumeIntegral<uint8_t>());
    plx::SettingsStore store(reg);
    plx::RasterSurface surface(width, height, 15.0, 16744576);
    plx::NullScreenHost host;
    uint64_t clock = in.ConsumeIntegral<uint64_t>();
    // Each reading moves the clock on by 7, so successive readings differ; near the top of its
    // range it wraps around.
    plx::FrmScreen screen(surface, host, store, [&clock] { return clock += 7; });
    screen.start();
    checkState(screen, "start");

    // A pointer position in the world frame, now and then well off the surface.
    auto position = [&](float& x, float& y) {
        // A width of 40 gives -40 to 80, of which 0 to 39 lie on the surface.
        const int px = in.ConsumeIntegralInRange(-width, 2 * width);
        const int py = in.ConsumeIntegralInRange(-height, 2 * height);
        x = surface.worldX(px);
        y = surface.worldY(py);
    };
    std::vector<plx::PixelRect> dirty;
    // Without the test for remaining bytes, a used-up input would keep drawing 0 below and pad the
    // run with mouse presses.
    for (int step = 0; step < 200 && in.remaining_bytes() > 0 && host.ends == 0; ++step) {
        float x = 0, y = 0;
        switch (in.ConsumeIntegralInRange(0, 10)) {
        case 0:
            position(x, y);
            screen.mouseDown(in.ConsumeIntegralInRange(1, 2), 0, x, y);
            break;
        case 1:
        case 2:
            position(x, y);
            screen.mouseMove(in.ConsumeIntegralInRange(0, 3), 0, x, y);
            break;
        case 3:
            position(x, y);
            // Nothing pairs presses with releases, so a release may come with no press before it.
            screen.mouseUp(in.ConsumeIntegralInRange(1, 2), 0, x, y);
            break;
        case 4:
        case 5:
            for (int t = in.ConsumeIntegralInRange(1, 4); t > 0; --t) screen.frameTick();
            break;
        case 6:
            for (int t = in.ConsumeIntegralInRange(1, 4); t > 0; --t) screen.pulseTick();
            break;
        case 7:
            if (in.ConsumeIntegralInRange(0, 7) == 0) {
                // Now and then with monitors of any layout, in twips from the surface's corner.
                std::vector<plx::FieldRect> monitors(in.ConsumeIntegralInRange(0, 3));
                for (plx::FieldRect& m : monitors) {
                    // Opposite edges are drawn separately, so a monitor may be empty or inverted.
                    auto edge = [&](int n) { return 15.0f * in.ConsumeIntegralInRange(-n, 2 * n); };
                    m = {edge(width), edge(height), edge(width), edge(height)};
                }
                screen.start(monitors);
            }
            break;
        case 8:
            surface.resize(in.ConsumeIntegralInRange(1, 96), in.ConsumeIntegralInRange(1, 96));
            // The lambdas hold width and height by reference, so later positions and monitors are
            // spread around the new size.
            width = surface.width();
            height = surface.height();
            break;
        case 9:
            surface.takeDirtyRects(dirty);
            // Right and bottom are exclusive, so they may equal the size. Boxes from before a
            // resize must fit the present size too.
            for (const plx::PixelRect& r : dirty)
                if (r.left < 0 || r.top < 0 || r.right > surface.width() || r.bottom > surface.height()) {
                    std::fprintf(stderr, "a changed-pixel box outside the surface\n");
                    std::abort();
                }
            break;
        case 10:
            if (in.ConsumeBool()) screen.dblClick();
            break;
        }
        checkState(screen, "a step");
    }
    return 0;
}

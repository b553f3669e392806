// Where a single-thread frame tick's time goes at 300-3000 balls on a 1920 x 1080 screen: the
// motion and the collision pass (FrmScreen::frameTick without drawing), the drawing pass (each
// ring erased and drawn), and the changed boxes for the copy. Prints microseconds a tick, the
// median of several runs, for each count and for full-size and random-size balls, and the
// boxes of the last tick with their area (what the copy to the window moves).
//   tickProfile [TICKS]                      (default 400 ticks a run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"

using namespace plx;

namespace {
struct Field {
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{1920, 1080, 15.0, kDesignBackColor};
    NullScreenHost host;
    uint64_t clock = 1;
    FrmScreen screen{surface, host, store, [this] { return clock++; }};
    Field(int count, bool randomSize, int size) {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(count);
        reg.values[std::string(settingsRoot) + "SIZE_MAL"] = std::to_string(size);
        reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = randomSize ? "1" : "0";
        screen.useThreads(1);
        screen.start();
        for (int i = 0; i < 3; ++i) screen.frameTick();
    }
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    std::printf("balls random size_twips  move+collide_us  draw_us  boxes_us  total_us  boxes  box_kpixels\n");
    for (int count : {300, 1000, 3000})
        for (int random : {0, 1}) {
            // Radii of 27 px at 300 balls, 12 px at 3000 (as many as fill a screen loosely).
            const int size = count <= 300 ? 405 : count <= 1000 ? 270 : 180;
            std::vector<double> sim, draw, boxes;
            size_t lastBoxes = 0;
            double area = 0;
            for (int run = 0; run < 5; ++run) {
                Field f(count, random != 0, size);
                std::vector<PixelRect> out;
                double a = 0, b = 0, c = 0;
                for (int t = 0; t < ticks; ++t) {
                    const double t0 = seconds();
                    f.screen.frameTick(false);
                    const double t1 = seconds();
                    f.screen.drawBalls();
                    const double t2 = seconds();
                    f.surface.takeDirtyRects(out);
                    const double t3 = seconds();
                    a += t1 - t0;
                    b += t2 - t1;
                    c += t3 - t2;
                }
                lastBoxes = out.size();
                area = 0;
                for (const PixelRect& r : out) area += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
                sim.push_back(1e6 * a / ticks);
                draw.push_back(1e6 * b / ticks);
                boxes.push_back(1e6 * c / ticks);
            }
            const double s = median(sim), d = median(draw), x = median(boxes);
            std::printf("%5d %6d %10d  %15.1f  %7.1f  %8.1f  %8.1f  %5zu  %11.0f\n", count, random, size, s, d, x,
                        s + d + x, lastBoxes, area / 1000);
        }
    return 0;
}

// plxsim: runs the ball field with no window, for benchmarks and regression checks.
//   plxsim --ticks N < field.txt              N ticks of motion and collisions
//   plxsim --random COUNT --size S --speed V --seed K [--random-size]
//          [--width-px W --height-px H] [--ticks N]   a fresh field as the screen places it
//   --all-pairs (with either)                  collisions by the all-pairs reference pass
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fieldText.h"
#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "sim/collide.h"
#include "sim/motion.h"

using namespace plx;

namespace {
int usage(const std::string& why) {
    std::fprintf(stderr,
                 "plxsim: %s\n"
                 "usage: plxsim --ticks N < field.txt\n"
                 "       plxsim --random COUNT --size S --speed V --seed K [--random-size]\n"
                 "              [--width-px W --height-px H] [--ticks N]\n"
                 "       either with --all-pairs: the all-pairs reference pass\n",
                 why.c_str());
    return 2;
}

template <class T> bool number(const char* s, T& v) {
    auto r = std::from_chars(s, s + std::strlen(s), v);
    return r.ec == std::errc() && *r.ptr == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    long long ticks = 0;
    bool random = false, randomSize = false, allPairs = false;
    int count = 0, size = 400, speed = 15, widthPx = 1920, heightPx = 1080;
    unsigned long long seed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](auto& v, long long lo, long long hi) {
            if (i + 1 >= argc) return false;
            long long x;
            if (!number(argv[++i], x) || x < lo || x > hi) return false;
            v = static_cast<std::remove_reference_t<decltype(v)>>(x);
            return true;
        };
        bool ok = true;
        if (a == "--ticks") ok = value(ticks, 0, 1LL << 40);
        else if (a == "--random") { random = true; ok = value(count, -32768, 32767); }
        else if (a == "--size") ok = value(size, -32768, 32767);
        else if (a == "--speed") ok = value(speed, -32768, 32767);
        else if (a == "--width-px") ok = value(widthPx, 1, 16384);
        else if (a == "--height-px") ok = value(heightPx, 1, 16384);
        else if (a == "--random-size") randomSize = true;
        else if (a == "--all-pairs") allPairs = true;
        else if (a == "--seed") ok = i + 1 < argc && number(argv[++i], seed);
        else return usage("unknown argument '" + a + "'");
        if (!ok) return usage("bad or missing value for " + a);
    }

    FieldText field;
    if (random) {
        // The real start-up path, over in-memory settings and a clock that never moves.
        MemoryRegistry reg;
        const std::string root = settingsRoot;
        reg.values[root + "MAX_MAL"] = std::to_string(count);
        reg.values[root + "SIZE_MAL"] = std::to_string(size);
        reg.values[root + "SPEED_MAL"] = std::to_string(speed);
        reg.values[root + "COLOR_FON"] = "16711680";
        reg.values[root + "SIZE_RANDOM"] = randomSize ? "1" : "0";
        SettingsStore store(reg);
        RasterSurface surface(widthPx, heightPx, 15.0, kDesignBackColor);
        NullScreenHost host;
        FrmScreen screen(surface, host, store, [seed] { return static_cast<uint64_t>(seed); });
        screen.start();
        field.halfWidth = screen.halfWidth;
        field.halfHeight = screen.halfHeight;
        field.balls = screen.balls;
    } else {
        std::string error;
        if (!readField(std::cin, field, error)) {
            std::fprintf(stderr, "plxsim: %s\n", error.c_str());
            return 2;
        }
    }
    CollisionPass collisions;
    for (long long t = 1; t <= ticks; ++t) {
        moveBalls(field.balls, field.halfWidth, field.halfHeight);
        if (allPairs)
            resolveCollisionsAllPairs(field.balls);
        else
            collisions.run(field.balls);
        // Extreme finite input can overflow a float into infinity and then NaN; such a field
        // could not be read back, so it is refused rather than printed.
        for (int i = 1; i <= lastIndex(field.balls); ++i) {
            const Ball& b = field.balls[i];
            if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.vx) || !std::isfinite(b.vy)) {
                std::fprintf(stderr, "plxsim: ball %d is no longer finite after tick %lld\n", i, t);
                return 2;
            }
        }
    }
    std::ostringstream out;
    writeField(out, field);
    std::fwrite(out.str().data(), 1, out.str().size(), stdout);
    return 0;
}

// What a copy to a window costs on this X server: square boxes of several sides copied over and
// over to a 1920 x 1080 window, with MIT-SHM (when the server offers it) and with plain
// XPutImage, and the CPU they take, this program's plus the server's (its pid given, read from
// /proc/PID/stat). Prints one line per way and side; the per-box and per-pixel costs that
// x11/x11_screen.cpp uses are fitted from them (docs/performance.md).
//   x11_copyCost XSERVER_PID [SECONDS_PER_CASE]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "x11/x11_display.h"
#include "x11/x11_shmImage.h"

namespace {
double serverCpu(int pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    unsigned long ut = 0, st = 0;
    // Fields after the name: state is 3rd; utime and stime are the 14th and 15th.
    if (p) std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
    return static_cast<double>(ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
double ownCpu() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_copyCost XSERVER_PID [SECONDS_PER_CASE]\n");
        return 2;
    }
    const int server = std::atoi(argv[1]);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 1.0;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    plx::x11InstallErrorHandler();
    const int w = 1920, h = 1080, scr = DefaultScreen(d);
    Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, w, h, 0, 0, 0);
    XMapWindow(d, win);
    XSync(d, False);
    GC gc = XCreateGC(d, win, 0, nullptr);
    Visual* vis = DefaultVisual(d, scr);
    const int depth = DefaultDepth(d, scr);
    std::unique_ptr<plx::X11ShmImage> shm = plx::X11ShmImage::create(d, vis, depth, w, h);
    std::vector<uint32_t> own(static_cast<size_t>(w) * h, 0x336699);
    XImage* plain = XCreateImage(d, vis, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(own.data()),
                                 w, h, 32, w * 4);
    if (shm) std::fill_n(shm->pixels(), static_cast<size_t>(shm->stride()) * h, 0x663399u);
    std::printf("way side boxes us_per_box_program us_per_box_server us_per_box_total\n");
    for (int way = shm ? 0 : 1; way < 2; ++way) {
        for (int side : {2, 8, 16, 32, 64, 128, 256, 512, 1024}) {
            const double c0 = ownCpu(), s0 = serverCpu(server), t0 = now();
            long boxes = 0;
            int x = 0, y = 0;
            while (now() - t0 < seconds) {
                // A frame's worth of boxes, spread over the window, then the wait for the server.
                for (int k = 0; k < 64; ++k) {
                    const plx::PixelRect r = {x, y, x + side, y + side};
                    if (way == 0)
                        shm->put(win, gc, r, k == 63);
                    else
                        XPutImage(d, win, gc, plain, x, y, x, y, side, side);
                    x += side + 7;
                    if (x + side > w) {
                        x = (x + side) % 13;
                        y += side + 3;
                        if (y + side > h) y = 0;
                    }
                    ++boxes;
                }
                if (way == 0)
                    shm->settle();
                else
                    XSync(d, False);
            }
            XSync(d, False);
            const double c = ownCpu() - c0, s = serverCpu(server) - s0;
            std::printf("%s %d %ld %.3f %.3f %.3f\n", way == 0 ? "shm" : "putimage", side, boxes, 1e6 * c / boxes,
                        1e6 * s / boxes, 1e6 * (c + s) / boxes);
            std::fflush(stdout);
        }
    }
    plain->data = nullptr;
    XDestroyImage(plain);
    shm.reset();
    XCloseDisplay(d);
    return 0;
}

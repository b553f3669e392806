// What the copy of a frame's changed boxes to a window costs on this X server: a field of BALLS
// balls (default settings otherwise) ticks on a 1920 x 1080 window's image, and each frame's
// boxes go to the window one way: "putimage" (XPutImage a box), "shm" (XShmPutImage a box) or
// "shmclip" (the boxes as the GC's clip rectangles, then one XShmPutImage of their bounds).
// Each frame waits until the server has read it. Prints the boxes and pixels a frame and the CPU
// a frame of this program and of the server (its pid given; /proc/PID/task/*/schedstat).
//   x11_copyCost XSERVER_PID putimage|shm|shmclip [BALLS] [FRAMES] [SIZE_TWIPS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "x11/x11_display.h"
#include "x11/x11_shmImage.h"

using namespace plx;

namespace {
double serverCpu(int pid) {  // seconds, all threads
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double s = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(f, "%llu", &ns) == 1) s += static_cast<double>(ns) * 1e-9;
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return s;
}
double ownCpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_copyCost XSERVER_PID putimage|shm|shmclip [BALLS] [FRAMES] [SIZE_TWIPS]\n");
        return 2;
    }
    const int server = std::atoi(argv[1]);
    const std::string way = argv[2];
    const int balls = argc > 3 ? std::atoi(argv[3]) : 300;
    const int frames = argc > 4 ? std::atoi(argv[4]) : 500;
    const int size = argc > 5 ? std::atoi(argv[5]) : 405;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    x11InstallErrorHandler();
    const int w = 1920, h = 1080, scr = DefaultScreen(d);
    Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, w, h, 0, 0, 0);
    XSelectInput(d, win, ExposureMask);
    XMapWindow(d, win);
    XSync(d, False);
    GC gc = XCreateGC(d, win, 0, nullptr);
    Visual* vis = DefaultVisual(d, scr);
    const int depth = DefaultDepth(d, scr);

    MemoryRegistry reg;
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(balls);
    reg.values[std::string(settingsRoot) + "SIZE_MAL"] = std::to_string(size);
    reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = "0";
    SettingsStore store(reg);
    RasterSurface surface(w, h, 15.0, kDesignBackColor);
    std::unique_ptr<X11ShmImage> shm;
    XImage* plain = nullptr;
    if (way == "putimage") {
        plain = XCreateImage(d, vis, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<uint32_t*>(surface.pixels())), w, h, 32, w * 4);
    } else {
        shm = X11ShmImage::create(d, vis, depth, w, h);
        if (!shm) {
            std::printf("way=%s: no MIT-SHM on this server\n", way.c_str());
            return 77;
        }
        surface.attachPixels(shm->pixels(), shm->stride());
    }
    NullScreenHost host;
    host.setVisible(true);
    uint64_t clock = 1;
    FrmScreen screen(surface, host, store, [&clock] { return clock++; });
    screen.useThreads(1);
    screen.start();
    std::vector<PixelRect> boxes;
    std::vector<XRectangle> clip;
    double cpu = 0, xcpu = 0, nboxes = 0, pixels = 0;
    for (int i = 0; i < frames; ++i) {
        screen.frameTick();
        surface.takeDirtyRects(boxes);
        if (boxes.empty()) continue;
        const double c0 = ownCpu(), s0 = serverCpu(server);
        if (way == "putimage") {
            for (const PixelRect& r : boxes)
                XPutImage(d, win, gc, plain, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                          static_cast<unsigned>(r.bottom - r.top));
            XSync(d, False);
        } else if (way == "shm") {
            for (size_t k = 0; k < boxes.size(); ++k) shm->put(win, gc, boxes[k], k + 1 == boxes.size());
            shm->settle();
        } else {
            clip.clear();
            PixelRect all = boxes[0];
            for (const PixelRect& r : boxes) {
                clip.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                                static_cast<unsigned short>(r.right - r.left), static_cast<unsigned short>(r.bottom - r.top)});
                all.unite(r);
            }
            XSetClipRectangles(d, gc, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
            shm->put(win, gc, all, true);
            XSetClipMask(d, gc, None);
            shm->settle();
        }
        cpu += ownCpu() - c0;
        xcpu += serverCpu(server) - s0;
        nboxes += static_cast<double>(boxes.size());
        for (const PixelRect& r : boxes) pixels += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
    }
    std::printf("way=%s balls=%d frames=%d boxes_per_frame=%.1f kpixels_per_frame=%.0f copy_us_per_frame: "
                "program=%.1f server=%.1f total=%.1f\n",
                way.c_str(), lastIndex(screen.balls), frames, nboxes / frames, pixels / frames / 1000, 1e6 * cpu / frames,
                1e6 * xcpu / frames, 1e6 * (cpu + xcpu) / frames);
    if (plain) {
        plain->data = nullptr;
        XDestroyImage(plain);
    }
    shm.reset();
    XCloseDisplay(d);
    return 0;
}

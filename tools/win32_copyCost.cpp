// What the copy of a frame's changed boxes to a window costs: a field of BALLS balls (default
// settings otherwise) ticks on a full-screen window's bitmap, and each frame's boxes go to the
// window one blit a box ("boxes") or as one blit through a clip region of them ("region").
// Prints the frames, the boxes and pixels a frame, and the copy's wall time a frame and the
// process's CPU over the run (tools/wine-copy-measure.sh adds the X server's and the Wine
// server's CPU, and runs both ways alternately).
//   win32_copyCost boxes|region [BALLS] [FRAMES] [SIZE_TWIPS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"
#include "win32/win32_copy.h"

using namespace plx;

namespace {
double cpuSeconds() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto s = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7;
    };
    return s(k) + s(u);
}
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: win32_copyCost boxes|region [BALLS] [FRAMES] [SIZE_TWIPS]\n");
        return 2;
    }
    const CopyWay way = std::wstring(argv[1]) == L"region" ? CopyWay::Region : CopyWay::Boxes;
    const int balls = argc > 2 ? _wtoi(argv[2]) : 300;
    const int frames = argc > 3 ? _wtoi(argv[3]) : 500;
    const int size = argc > 4 ? _wtoi(argv[4]) : 405;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PlxCopyCost";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"copy cost", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                                nullptr, nullptr, wc.hInstance, nullptr);
    HDC windowDC = GetDC(hwnd);
    HDC memDC = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!hwnd || !bmp) return 1;
    SelectObject(memDC, bmp);

    MemoryRegistry reg;
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(balls);
    reg.values[std::string(settingsRoot) + "SIZE_MAL"] = std::to_string(size);
    reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = "0";
    SettingsStore store(reg);
    RasterSurface surface(w, h, 15.0, kDesignBackColor);
    surface.attachPixels(static_cast<uint32_t*>(bits), w);
    NullScreenHost host;
    host.setVisible(true);
    uint64_t clock = 1;
    FrmScreen screen(surface, host, store, [&clock] { return clock++; });
    screen.useThreads(1);
    screen.start();
    std::vector<PixelRect> boxes;
    surface.takeDirtyRects(boxes);
    BitBlt(windowDC, 0, 0, w, h, memDC, 0, 0, SRCCOPY);
    GdiFlush();
    pump();

    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    double copy = 0, nboxes = 0, pixels = 0;
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        screen.frameTick();
        surface.takeDirtyRects(boxes);
        for (const PixelRect& r : boxes) pixels += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
        nboxes += static_cast<double>(boxes.size());
        QueryPerformanceCounter(&a);
        win32CopyBoxes(windowDC, memDC, boxes, way);
        GdiFlush();
        QueryPerformanceCounter(&b);
        copy += static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
        pump();
    }
    const double cpu = cpuSeconds() - cpu0;
    std::printf("way=%s balls=%d screen=%dx%d frames=%d boxes_per_frame=%.1f kpixels_per_frame=%.0f "
                "copy_wall_us_per_frame=%.1f process_cpu_ms=%.1f\n",
                way == CopyWay::Region ? "region" : "boxes", lastIndex(screen.balls), w, h, frames, nboxes / frames,
                pixels / frames / 1000, 1e6 * copy / frames, 1e3 * cpu);
    return 0;
}

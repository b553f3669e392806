// The screen window at the session's dpi: 96 in the plain Windows test run, 120, 144 and 110
// in the runs whose prefix sets another LogPixels (PLX_TEST_DPI names it). Every expectation
// is worked out here from the dpi alone: 1440 / dpi twips per pixel, the frame from half the
// surface's size in twips, mouse positions in that frame, a launch's velocity (anchor minus
// release, over 20), a ring's size in pixels, and the preview's size with and without a host.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/mdlProsmotr.h"
#include "win32/win32_screenWindow.h"
#include "settings/memoryRegistry.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
// PLX.scr says in its manifest that it is dpi aware; the test binary says so here.
const bool kAware = SetProcessDPIAware() != FALSE;

int screenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi;
}

// The world position of pixel p on an axis laid from -half to +half over n pixels.
float worldOf(int p, float half, int n) {
    const double unit = (static_cast<double>(half) - -static_cast<double>(half)) / n;
    return static_cast<float>(-static_cast<double>(half) + p * unit);
}

// The half size of a surface of n pixels at tpp twips per pixel, as start takes it.
float halfOf(int n, double tpp) { return static_cast<float>(static_cast<double>(static_cast<float>(n * tpp)) / 2); }

LRESULT CALLBACK hostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
}  // namespace

TEST(Dpi, TheSessionRunsAtTheDpiAskedFor) {
    ASSERT_TRUE(kAware);
    const char* want = std::getenv("PLX_TEST_DPI");
    const int dpi = screenDpi();
    std::printf("dpi %d\n", dpi);
    EXPECT_EQ(dpi, want ? std::atoi(want) : 96);
}

TEST(Dpi, FullScreenFrameMousePositionsLaunchAndRingSizes) {
    MemoryRegistry reg;
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = "0";
    SettingsStore store{reg};
    int ends = 0;
    ScreenWindow window{GetModuleHandleW(nullptr), store, [&] { ++ends; }};
    window.show();
    window.maximize();
    window.start();
    const int dpi = screenDpi();
    const double tpp = 1440.0 / dpi;
    EXPECT_EQ(window.twipsPerPixel(), tpp);
    FrmScreen& f = window.form();
    const int w = window.surface().width(), h = window.surface().height();
    EXPECT_EQ(f.halfWidth, halfOf(w, tpp)) << dpi << " dpi, " << w << " pixels";
    EXPECT_EQ(f.halfHeight, halfOf(h, tpp)) << dpi << " dpi, " << h << " pixels";

    // A right drag from near the bottom-right corner to near the top-left one: positions in the
    // frame (far from the origin, where a frame of another unit shows first), then the launch.
    const int px = w - 11, py = h - 7, qx = 7, qy = 5;
    f.pulseRadius = 400;
    f.pulseStep = 1;
    SendMessageW(window.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(px, py));
    const float ax = worldOf(px, f.halfWidth, w), ay = worldOf(py, f.halfHeight, h);
    EXPECT_EQ(f.anchorX, ax) << dpi << " dpi";
    EXPECT_EQ(f.anchorY, ay) << dpi << " dpi";
    SendMessageW(window.hwnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(qx, qy));
    const float rx = worldOf(qx, f.halfWidth, w), ry = worldOf(qy, f.halfHeight, h);
    EXPECT_EQ(f.lastX, rx);
    EXPECT_EQ(f.lastY, ry);
    const float radius = f.pulseRadius;
    SendMessageW(window.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(qx, qy));
    ASSERT_EQ(lastIndex(f.balls), 1);
    const Ball& b = f.balls.back();
    EXPECT_EQ(b.vx, static_cast<float>((static_cast<double>(ax) - rx) / 20)) << dpi << " dpi";
    EXPECT_EQ(b.vy, static_cast<float>((static_cast<double>(ay) - ry) / 20)) << dpi << " dpi";
    EXPECT_EQ(b.radius, radius);
    EXPECT_EQ(b.x, ax);
    EXPECT_EQ(b.y, ay);

    // A resting ring of 400 twips at the centre: its pixels reach round(400 / unit) from the
    // centre's pixel on each side (the ring pen keeps inside the radius).
    Ball ring;
    ring.radius = 400;
    ring.mass = 1;
    ring.color = 0;
    f.balls = {Ball{}, ring};
    window.surface().cls();
    f.drawBalls();
    const double unit = 2.0 * f.halfWidth / w;
    const int cx = static_cast<int>(std::floor(f.halfWidth / unit + 0.5));
    const int cy = static_cast<int>(std::floor(f.halfHeight / (2.0 * f.halfHeight / h) + 0.5));
    const int r = static_cast<int>(std::floor(400 / unit + 0.5));
    int left = w, right = -1;
    for (int x = 0; x < w; ++x) {
        if ((window.surface().pixel(x, cy) & 0xFFFFFF) == 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_EQ(left, cx - r) << dpi << " dpi: ring of " << r << " pixels";
    EXPECT_EQ(right, cx + r) << dpi << " dpi: ring of " << r << " pixels";
    EXPECT_EQ(ends, 0);
}

// The preview: without a host window at its design size, 2295 x 1680 twips in whole pixels;
// in a host, at the host's client size, the frame in twips from that.
TEST(Dpi, ThePreviewFitsWithAndWithoutAHost) {
    const int dpi = screenDpi();
    const double tpp = 1440.0 / dpi;
    {
        MemoryRegistry reg;
        SettingsStore store{reg};
        ScreenWindow w{GetModuleHandleW(nullptr), store, [] {}};
        embedPreview(0, w);
        RECT r;
        GetWindowRect(w.hwnd(), &r);
        EXPECT_EQ(r.right - r.left, static_cast<int>(std::floor(2295 / tpp + 0.5))) << dpi << " dpi";
        EXPECT_EQ(r.bottom - r.top, static_cast<int>(std::floor(1680 / tpp + 0.5))) << dpi << " dpi";
        EXPECT_EQ(w.form().halfWidth, halfOf(w.surface().width(), tpp));
        EXPECT_EQ(w.form().halfHeight, halfOf(w.surface().height(), tpp));
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PLXDpiHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"PLXDpiHost", L"host", WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 40, 203, 157,
                                nullptr, nullptr, wc.hInstance, nullptr);
    RECT hc;
    GetClientRect(host, &hc);
    MemoryRegistry reg;
    SettingsStore store{reg};
    ScreenWindow w{GetModuleHandleW(nullptr), store, [] {}};
    embedPreview(static_cast<int32_t>(reinterpret_cast<intptr_t>(host)), w);
    EXPECT_EQ(w.surface().width(), hc.right);
    EXPECT_EQ(w.surface().height(), hc.bottom);
    EXPECT_EQ(w.form().halfWidth, halfOf(hc.right, tpp)) << dpi << " dpi";
    EXPECT_EQ(w.form().halfHeight, halfOf(hc.bottom, tpp)) << dpi << " dpi";
    DestroyWindow(host);
    pump(50);
}

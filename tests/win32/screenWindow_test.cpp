// The screen window under Wine: what reaches the window, mouse positions, the ways it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "win32/win32_screenWindow.h"
#include "settings/memoryRegistry.h"
#include "tests/support/win32_pixels.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
class ScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg.values[std::string(settingsRoot) + "COLOR_FON"] = "65280";  // green
        window.show();
        window.maximize();
        window.start();
    }
    std::vector<uint32_t> windowPixels(int& w, int& h) { return test::windowPixels(window.hwnd(), w, h); }

    MemoryRegistry reg;
    SettingsStore store{reg};
    int ends = 0;
    ScreenWindow window{GetModuleHandleW(nullptr), store, [this] { ++ends; }};
};
}  // namespace

TEST_F(ScreenWindowTest, CoversTheScreenAndShowsExactlyTheSurface) {
    pump(300);  // some frame ticks, each copying what it changed
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = windowPixels(w, h);
    ASSERT_EQ(w, sw);
    ASSERT_EQ(h, sh);
    ASSERT_EQ(window.surface().width(), w);
    ASSERT_EQ(window.surface().height(), h);
    EXPECT_FLOAT_EQ(window.form().halfWidth, static_cast<float>(sw * window.twipsPerPixel() / 2));
    size_t differ = 0, rings = 0;
    for (int i = 0; i < w * h; ++i) {
        differ += shown[i] != window.surface().pixels()[i];
        rings += shown[i] == 0;  // black ring pixels
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(rings, 100u);
    EXPECT_EQ(ends, 0);
}

TEST_F(ScreenWindowTest, MousePositionsArriveInTheCentredFrameAndARightDragLaunches) {
    FrmScreen& f = window.form();
    const float tpp = static_cast<float>(window.twipsPerPixel());
    const int before = lastIndex(f.balls);
    SendMessageW(window.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 50));
    EXPECT_FLOAT_EQ(f.anchorX, -f.halfWidth + 100 * tpp);
    EXPECT_FLOAT_EQ(f.anchorY, -f.halfHeight + 50 * tpp);
    pump(400);  // the pulse runs while the button is held
    EXPECT_GE(f.pulseRadius, 30.0f);
    SendMessageW(window.hwnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(300, 50));
    EXPECT_FLOAT_EQ(f.lastX, -f.halfWidth + 300 * tpp);
    const float radius = f.pulseRadius;
    SendMessageW(window.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(300, 50));
    ASSERT_EQ(lastIndex(f.balls), before + 1);
    const Ball& b = f.balls.back();
    EXPECT_FLOAT_EQ(b.vx, -200 * tpp / 20);
    EXPECT_FLOAT_EQ(b.vy, 0);
    EXPECT_EQ(b.radius, radius);
    EXPECT_EQ(b.color, 255);
    pump(200);
    EXPECT_EQ(f.pulseRadius, radius);  // the pulse stopped with the release
}

TEST_F(ScreenWindowTest, ALeftDoubleClickEndsAndARightOneIsAPress) {
    SendMessageW(window.hwnd(), WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(ends, 0);
    EXPECT_FLOAT_EQ(window.form().anchorX, -window.form().halfWidth + 10 * static_cast<float>(window.twipsPerPixel()));
    SendMessageW(window.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    SendMessageW(window.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(ends, 1);
}

TEST_F(ScreenWindowTest, AHiddenWindowEndsTheProgramAtTheNextTick) {
    pump(100);
    EXPECT_EQ(ends, 0);
    ShowWindow(window.hwnd(), SW_HIDE);
    pump(100);
    EXPECT_GE(ends, 1);
}

TEST_F(ScreenWindowTest, OneMonitorIsTheWholeSurfaceAndTheFieldIsThePlainOne) {
    const std::vector<FieldRect> monitors = window.monitorRects();
    ASSERT_EQ(monitors.size(), static_cast<size_t>(GetSystemMetrics(SM_CMONITORS)));
    ASSERT_EQ(monitors.size(), 1u);
    const FieldRect& m = monitors[0];
    EXPECT_EQ(m.left, 0.0f);
    EXPECT_EQ(m.top, 0.0f);
    EXPECT_EQ(m.right, window.surface().scaleWidth());
    EXPECT_EQ(m.bottom, window.surface().scaleHeight());
    EXPECT_TRUE(window.form().fieldShape().whole());
}

// The pulse grows by one step of 10 twips per tick of its 50 ms timer while the right button is
// held: counted over about a second of the window's own timer (ticks come late on a loaded
// machine, never early), and it stops with the release.
TEST_F(ScreenWindowTest, ThePulseGrowsTenTwipsEveryFiftyMilliseconds) {
    FrmScreen& f = window.form();
    SendMessageW(window.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 150));
    // From the middle of its range, growing: a second of pulses stays below the top.
    f.pulseRadius = 400;
    f.pulseStep = 1;
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    pump(1000);
    const float grown = f.pulseRadius - 400;
    QueryPerformanceCounter(&t1);
    const double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
    const double ticks = grown / 10;
    EXPECT_EQ(grown, 10 * std::round(ticks)) << "whole steps of 10 twips";
    EXPECT_LE(ticks, ms / 50 + 2) << ms << " ms: no more than one tick per 50 ms";
    EXPECT_GE(ticks, ms / 50 * 0.7) << ms << " ms: ticks about every 50 ms";
    SendMessageW(window.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(200, 150));
    const float released = f.pulseRadius;
    pump(200);
    EXPECT_EQ(f.pulseRadius, released) << "the pulse stops with the release";
}

// What the user meets of the window itself: a popup without frame or caption, kept out of the
// task bar, whose class turns a second click into a double-click (which ends the program).
TEST_F(ScreenWindowTest, ABorderlessPopupOutOfTheTaskBarThatHearsDoubleClicks) {
    const LONG_PTR style = GetWindowLongPtrW(window.hwnd(), GWL_STYLE);
    const LONG_PTR ex = GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU));
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "not in the task bar";
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_TRUE(GetClassLongPtrW(window.hwnd(), GCL_STYLE) & CS_DBLCLKS);
    RECT wr, cr;
    GetWindowRect(window.hwnd(), &wr);
    GetClientRect(window.hwnd(), &cr);
    EXPECT_EQ(wr.right - wr.left, cr.right) << "no frame around the field";
    EXPECT_EQ(wr.bottom - wr.top, cr.bottom);
}

// The frame timer drives the field at one tick per 10 ms (Wine gives the full rate): a ball
// moving 1 twip a tick is counted over about a second.
TEST_F(ScreenWindowTest, TheFrameTimerTicksEveryTenMilliseconds) {
    FrmScreen& f = window.form();
    Ball b;
    b.vx = 1;
    b.radius = 30;
    b.mass = 1;
    f.balls = {Ball{}, b};
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    pump(1000);
    const float moved = f.balls[1].x;
    QueryPerformanceCounter(&t1);
    const double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
    EXPECT_LE(moved, ms / 10 + 2) << ms << " ms: no more than one tick per 10 ms";
    EXPECT_GE(moved, ms / 10 * 0.6) << ms << " ms: ticks about every 10 ms";
}

namespace {
int countPixels(const RasterSurface& s, uint32_t value) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) n += (s.pixel(x, y) & 0xFFFFFF) == value ? 1 : 0;
    return n;
}
}  // namespace

// Messages as the user makes them: keys end nothing and change nothing; a left drag captures
// the mouse, draws its red rectangle while the left button alone is held (not while both
// are) and removes the balls inside on release, which frees the mouse again; the middle and
// side buttons make no gesture.
TEST_F(ScreenWindowTest, KeysEndNothingALeftDragRemovesAndOtherButtonsMakeNoGesture) {
    FrmScreen& f = window.form();
    pump(100);
    const int balls = lastIndex(f.balls);
    ASSERT_GT(balls, 0);
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
        for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_SPACE}, WPARAM{'A'}, WPARAM{VK_RETURN}})
            SendMessageW(window.hwnd(), msg, key, 0);
    }
    pump(50);
    EXPECT_EQ(ends, 0) << "a key ends nothing";
    EXPECT_EQ(lastIndex(f.balls), balls);

    for (UINT down : {WM_MBUTTONDOWN, WM_XBUTTONDOWN}) {
        const WPARAM wp = down == WM_MBUTTONDOWN ? MK_MBUTTON : MAKEWPARAM(MK_XBUTTON1, XBUTTON1);
        SendMessageW(window.hwnd(), down, wp, MAKELPARAM(300, 300));
        SendMessageW(window.hwnd(), WM_MOUSEMOVE, down == WM_MBUTTONDOWN ? MK_MBUTTON : MK_XBUTTON1,
                     MAKELPARAM(320, 310));
        SendMessageW(window.hwnd(), down + 1, down == WM_MBUTTONDOWN ? 0 : MAKEWPARAM(0, XBUTTON1),
                     MAKELPARAM(320, 310));
        EXPECT_EQ(lastIndex(f.balls), balls) << "button message " << down;
        EXPECT_EQ(GetCapture(), nullptr) << "button message " << down;
    }

    const int w = window.surface().width(), h = window.surface().height();
    const int redBefore = countPixels(window.surface(), 0xFF0000);
    SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    EXPECT_EQ(GetCapture(), window.hwnd()) << "the mouse is kept while a button is held";
    SendMessageW(window.hwnd(), WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(w / 2, h / 2));
    EXPECT_EQ(countPixels(window.surface(), 0xFF0000), redBefore) << "both buttons held: no rectangle";
    SendMessageW(window.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w - 1, h - 1));
    EXPECT_GT(countPixels(window.surface(), 0xFF0000), redBefore + w) << "the left button alone: the rectangle";
    SendMessageW(window.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(w - 1, h - 1));
    EXPECT_EQ(lastIndex(f.balls), 0) << "every ball was inside";
    EXPECT_EQ(GetCapture(), nullptr) << "the release frees the mouse";
    EXPECT_EQ(ends, 0);
}

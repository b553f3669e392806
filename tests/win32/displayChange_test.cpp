// WM_DISPLAYCHANGE: a full-screen field takes the virtual screen again, its surface follows and
// its frame stays as laid; a preview is left to its host.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/mdlProsmotr.h"
#include "win32/win32_screenWindow.h"
#include "settings/memoryRegistry.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
RECT clientOf(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r;
}
}  // namespace

TEST(DisplayChange, TheFullScreenFieldTakesTheVirtualScreenAndKeepsItsFrame) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    // Declared before the window, whose callback refers to it, so that it is destroyed after the
    // window.
    int ends = 0;
    ScreenWindow w(GetModuleHandleW(nullptr), store, [&] { ++ends; });
    w.show();
    w.maximize();
    w.start();
    // As if laid on a smaller screen before the change.
    SetWindowPos(w.hwnd(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    // Lays the frame again, now from the 300 by 200 surface. Its half sizes then differ from those
    // a larger virtual screen would give, so a frame laid anew by the message would show below.
    w.start();
    const float halfWidth = w.form().halfWidth, halfHeight = w.form().halfHeight;
    // At 96 dpi a pixel is 15 twips, which gives 300 * 15 / 2 = 2250.
    ASSERT_EQ(halfWidth, 300 * w.twipsPerPixel() / 2);
    // SendMessageW returns once the window procedure is done, so the checks need no pump. The
    // message carries the primary screen's size; the expectations take the virtual screen, which
    // spans all monitors and may start at negative coordinates.
    SendMessageW(w.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    RECT win;
    GetWindowRect(w.hwnd(), &win);
    EXPECT_EQ(win.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(win.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(clientOf(w.hwnd()).right, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(clientOf(w.hwnd()).bottom, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(w.surface().width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(w.surface().height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(w.form().halfWidth, halfWidth);
    EXPECT_EQ(w.form().halfHeight, halfHeight);
    pump(100);  // it ticks on
    EXPECT_EQ(ends, 0);
}

TEST(DisplayChange, APreviewKeepsItsHostsSize) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    int ends = 0;
    ScreenWindow w(GetModuleHandleW(nullptr), store, [&] { ++ends; });
    // A popup without a border has a client area as large as its window, so the preview is
    // expected at exactly 200 by 150.
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 40, 40, 200, 150, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // Window handles have only 32 significant bits, so the narrowing keeps the handle whole.
    embedPreview(static_cast<int32_t>(reinterpret_cast<intptr_t>(host)), w);
    SendMessageW(w.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(GetParent(w.hwnd()), host);
    EXPECT_EQ(clientOf(w.hwnd()).right, 200);
    EXPECT_EQ(clientOf(w.hwnd()).bottom, 150);
    // Checked while the host still exists, since destroying it also destroys the preview's child
    // window.
    EXPECT_EQ(ends, 0);
    DestroyWindow(host);
}

// A large field ticks on a thread of its own: while a tick runs, a double-click ends the program
// at once, and other input waits for the tick, then runs in order.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32/win32_screenWindow.h"
#include "settings/memoryRegistry.h"

using namespace plx;

namespace {
// Dispatches messages until pred holds (or 20 s pass); true when it held.
template <class Pred> bool pumpUntil(Pred pred) {
    const DWORD end = GetTickCount() + 20000;
    while (!pred()) {
        if (static_cast<int>(end - GetTickCount()) <= 0) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
            if (pred()) return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}
}  // namespace

TEST(LongTick, ADoubleClickEndsWhileATickRunsAndOtherInputWaitsForIt) {
    MemoryRegistry reg;
    // Every ball touches every other: tens of milliseconds a tick, on the tick's thread.
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = std::to_string(FrmScreen::kThreadedFromBalls + 500);
    reg.values[std::string(settingsRoot) + "SIZE_MAL"] = "32767";
    reg.values[std::string(settingsRoot) + "SIZE_RANDOM"] = "0";
    SettingsStore store(reg);
    int ends = 0;
    ScreenWindow w(GetModuleHandleW(nullptr), store, [&] { ++ends; });
    // The window system moves the pointer over a new window too (a move without buttons, where
    // the pointer is): let that be where the test's last move goes.
    SetCursorPos(300, 60);
    w.show();
    w.maximize();
    w.start();
    ASSERT_TRUE(pumpUntil([&] { return w.tickRunning(); })) << "no tick ran on the tick's thread";
    const float anchorBefore = w.form().anchorX;
    // The tick counts as running until its done message is handled here, so the order below holds.
    SendMessageW(w.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 50));
    SendMessageW(w.hwnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(120, 50));
    SendMessageW(w.hwnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(300, 60));
    ASSERT_TRUE(w.tickRunning());
    EXPECT_EQ(w.form().anchorX, anchorBefore);  // waits for the tick
    SendMessageW(w.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(ends, 1);  // at once, with the tick still running
    EXPECT_TRUE(w.tickRunning());
    ASSERT_TRUE(pumpUntil([&] { return !w.tickRunning(); }));
    const float tpp = static_cast<float>(w.twipsPerPixel());
    EXPECT_FLOAT_EQ(w.form().anchorX, -w.form().halfWidth + 100 * tpp);  // the press, then the last move
    EXPECT_FLOAT_EQ(w.form().lastX, -w.form().halfWidth + 300 * tpp);
    EXPECT_FLOAT_EQ(w.form().lastY, -w.form().halfHeight + 60 * tpp);
    SendMessageW(w.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(300, 60));
    ASSERT_TRUE(pumpUntil([&] { return !w.tickRunning(); }));
    EXPECT_EQ(lastIndex(w.form().balls), FrmScreen::kThreadedFromBalls + 501);  // the launch
}

TEST(LongTick, ASmallFieldTicksOnTheWindowsThread) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    ScreenWindow w(GetModuleHandleW(nullptr), store, [] {});
    w.show();
    w.maximize();
    w.start();
    const DWORD end = GetTickCount() + 300;
    bool offThread = false;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
            offThread = offThread || w.tickRunning();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    EXPECT_FALSE(offThread);
}

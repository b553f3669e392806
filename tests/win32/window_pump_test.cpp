// The message pump of the tools and tests: it ends when its condition holds, when its time is
// up (also while a timer keeps a message always waiting) or at WM_QUIT, whichever comes first.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32/win32_window.h"

using namespace plx;

namespace {
// A message-only window that counts the messages it is sent; each WM_TIMER takes 30 ms, longer
// than its timer's interval, so that a WM_TIMER is always waiting.
struct Counter {
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_APP) ++count;
        if (msg == WM_TIMER) Sleep(30);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    Counter() {
        registerWindowClass(GetModuleHandleW(nullptr), L"PLXPumpTest", proc, 0, nullptr);
        hwnd = CreateWindowExW(0, L"PLXPumpTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    ~Counter() { DestroyWindow(hwnd); }
    HWND hwnd;
    static inline int count = 0;
};
}  // namespace

TEST(WindowPump, EndsWhenItsConditionHoldsAfterTheMessageThatMadeItHold) {
    Counter c;
    Counter::count = 0;
    for (int i = 0; i < 3; ++i) PostMessageW(c.hwnd, WM_APP, 0, 0);
    EXPECT_TRUE(pumpMessages(5000, [] { return Counter::count == 2; }));
    EXPECT_EQ(Counter::count, 2);  // the third waits in the queue
    EXPECT_TRUE(pumpMessages(5000, [] { return Counter::count == 3; }));
    EXPECT_TRUE(pumpMessages(0, [] { return true; }));  // a condition that holds needs no time
}

TEST(WindowPump, EndsWhenItsTimeIsUpAlsoWhileATimerKeepsAMessageWaiting) {
    Counter c;
    Counter::count = 0;
    SetTimer(c.hwnd, 1, 10, nullptr);
    const DWORD t0 = GetTickCount();
    EXPECT_FALSE(pumpMessages(200, [] { return false; }));
    EXPECT_FALSE(pumpMessages(200));
    const DWORD took = GetTickCount() - t0;
    KillTimer(c.hwnd, 1);
    EXPECT_GE(took, 400u);  // and it ended at all: the queue itself never runs dry
}

TEST(WindowPump, EndsAtQuitAndTakesItOffTheQueue) {
    Counter c;
    Counter::count = 0;
    PostMessageW(c.hwnd, WM_APP, 0, 0);
    PostQuitMessage(3);
    PostMessageW(c.hwnd, WM_APP, 0, 0);
    // Posted messages come before the quit, which comes once the queue has nothing else.
    EXPECT_FALSE(pumpMessages(-1));
    EXPECT_EQ(Counter::count, 2);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

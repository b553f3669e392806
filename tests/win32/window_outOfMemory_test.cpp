// A window's handler that runs out of memory (an allocation of its own, or a tick's failure
// thrown again on the window's thread): the message returns, no exception leaves through the
// system's frames, and the program ends as on a double-click.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>

#include "win32/win32_app.h"
#include "win32/win32_window.h"

using namespace plx;

namespace {
// A window whose handler fails on WM_APP.
struct Failing {
    HWND hwnd_ = nullptr;
    int handled = 0;
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_APP) {
            ++handled;
            throw std::bad_alloc();
        }
        return DefWindowProcW(hwnd_, msg, wp, lp);
    }
};

HWND failingWindow(Failing& f) {
    registerWindowClass(GetModuleHandleW(nullptr), L"PLXFailingTestWindow", objectWindowProc<Failing>, 0, nullptr);
    return CreateWindowExW(0, L"PLXFailingTestWindow", L"failing", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), &f);
}
}  // namespace

TEST(WindowOutOfMemory, TheProgramEndsAsOnADoubleClick) {
    int ended = 0;
    {
        Win32App app(GetModuleHandleW(nullptr), [&] { ++ended; }, TimerResolution{[] {}, [] {}});
        Failing f;
        HWND h = failingWindow(f);
        ASSERT_TRUE(h);
        // Sent (straight to the procedure) and posted (through the message loop's dispatch).
        EXPECT_EQ(0, SendMessageW(h, WM_APP, 0, 0));
        EXPECT_EQ(ended, 1);
        PostMessageW(h, WM_APP, 0, 0);
        MSG m;
        while (PeekMessageW(&m, h, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        EXPECT_EQ(f.handled, 2);
        EXPECT_EQ(ended, 2);
        destroyObjectWindow(h);
    }
}

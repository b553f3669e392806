// "/p HWND" with handles that name no host: the program ends before it makes a window. 0 and no
// handle keep the stand-alone field.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win32/win32_app.h"

using namespace plx;

namespace {
std::string handleText(HANDLE h) { return std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(h))); }

// A window that existed and is gone: the handle of a host that died before the preview started.
std::string deadWindowHandle() {
    HWND w = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    const std::string text = handleText(w);
    DestroyWindow(w);
    return text;
}
}  // namespace

TEST(PreviewHandles, AHandleThatNamesNoWindowEndsAtOnceWithoutAWindow) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // a handle, but of no window
    const std::string cases[] = {deadWindowHandle(), "-3" /* HWND_MESSAGE */, "65535" /* HWND_BROADCAST */,
                                 "-1", "-2", "1", handleText(event), "2147483647"};
    for (const std::string& handle : cases) {
        int ends = 0;
        Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; });
        app.open("/p " + handle);
        EXPECT_EQ(ends, 1) << handle;
        EXPECT_EQ(app.screen().hwnd(), nullptr) << handle;
        EXPECT_FALSE(app.screen().timerResolutionHeld()) << handle;
    }
    CloseHandle(event);
}

TEST(PreviewHandles, ZeroOrNoHandleRunsTheStandAloneField) {
    for (const char* arg : {"/p", "/p 0", "/p:0"}) {
        int ends = 0;
        Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; });
        app.open(arg);
        EXPECT_EQ(ends, 0) << arg;
        ASSERT_NE(app.screen().hwnd(), nullptr) << arg;
        EXPECT_EQ(GetParent(app.screen().hwnd()), nullptr) << arg;
        EXPECT_TRUE(IsWindowVisible(app.screen().hwnd())) << arg;
        RECT r;
        GetClientRect(app.screen().hwnd(), &r);
        EXPECT_EQ(r.right, 153) << arg;  // the design size at 96 dpi
        EXPECT_EQ(r.bottom, 112) << arg;
    }
}

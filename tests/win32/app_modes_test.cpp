// The program's modes opened from command lines as hosts write them, in this process: the
// dialog's owner of "/c" and the preview's host of "/p", each handle written signed, unsigned
// (Wine takes a handle whose top 16 bits are all ones for its window of any generation, so
// 0xFFFF0000 plus the low 16 bits of a real window names it) and sign-extended.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win32/win32_app.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND plainWindow(DWORD style, int w, int h) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = plainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PLXModesTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"test window", style | WS_VISIBLE, 60, 60, w, h, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// The handle of h as text: "signed" as the 32-bit value, "unsigned" and "negative" as
// 0xFFFF0000 plus its low 16 bits, unsigned or sign-extended.
std::string handleText(HWND h, const std::string& form) {
    const int64_t v = static_cast<int32_t>(reinterpret_cast<intptr_t>(h));
    if (form == "signed") return std::to_string(v);
    const int64_t u = 0xFFFF0000LL | (v & 0xFFFF);
    return std::to_string(form == "unsigned" ? u : u - 0x100000000LL);
}
}  // namespace

TEST(AppModes, TheOwnerOfSlashCIsDisabledWhileTheDialogIsOpenAndEnabledAtItsEnd) {
    for (const char* form : {"signed", "unsigned", "negative"}) {
        for (const char* sep : {":", " "}) {
            HWND owner = plainWindow(WS_OVERLAPPEDWINDOW, 300, 200);
            int ends = 0;
            {
                Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; });
                app.open(std::string("/c") + sep + handleText(owner, form));
                pump(50);
                ASSERT_NE(app.options().hwnd(), nullptr);
                EXPECT_EQ(GetWindow(app.options().hwnd(), GW_OWNER), owner) << form << " '" << sep << "'";
                EXPECT_FALSE(IsWindowEnabled(owner)) << form;
                SendMessageW(app.options().hwnd(), WM_CLOSE, 0, 0);
                EXPECT_GE(ends, 1) << form;
                EXPECT_TRUE(IsWindowEnabled(owner)) << form << ": enabled again when the program ends";
            }
            DestroyWindow(owner);
        }
    }
}

TEST(AppModes, AHandleBeyondBothRangesNamesNoOwner) {
    HWND other = plainWindow(WS_OVERLAPPEDWINDOW, 300, 200);
    int ends = 0;
    {
        Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; });
        app.open("/c:4294967296");
        pump(50);
        ASSERT_NE(app.options().hwnd(), nullptr);
        EXPECT_EQ(GetWindow(app.options().hwnd(), GW_OWNER), nullptr);
        EXPECT_TRUE(IsWindowEnabled(other));
        SendMessageW(app.options().hwnd(), WM_CLOSE, 0, 0);
    }
    EXPECT_GE(ends, 1);
    DestroyWindow(other);
}

TEST(AppModes, ThePreviewGoesIntoItsHostInEveryHandleForm) {
    for (const char* form : {"signed", "unsigned", "negative"}) {
        HWND host = plainWindow(WS_POPUP, 152, 112);
        int ends = 0;
        {
            Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; });
            app.open("/p " + handleText(host, form));
            pump(50);
            EXPECT_EQ(GetParent(app.screen().hwnd()), host) << form;
            RECT r;
            GetClientRect(app.screen().hwnd(), &r);
            EXPECT_EQ(r.right, 152) << form;
            EXPECT_EQ(r.bottom, 112) << form;
            DestroyWindow(host);
            pump(50);
            EXPECT_GE(ends, 1) << form << ": the preview ends with its host";
        }
    }
}

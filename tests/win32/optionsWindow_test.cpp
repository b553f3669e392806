// The options dialog's window under Wine: what a user sees of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "settings/memoryRegistry.h"
#include "win32/win32_optionsWindow.h"
#include "tests/support/win32_pixels.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
// Relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
double luminance(uint32_t rgb) {
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double r = lin(((rgb >> 16) & 255) / 255.0), g = lin(((rgb >> 8) & 255) / 255.0), b = lin((rgb & 255) / 255.0);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The control id of "Back Color" (Command3).
constexpr int kBackColorButton = 106;

// A colour value (red in the low byte) as 0xRRGGBB.
uint32_t rgbOf(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255);
}
}  // namespace

// The "Back Color" button shows the colour on its face and its caption stays readable on it:
// on dark faces (the default blue among them) and on light ones the caption's pixels stand out
// from the face by a contrast ratio of at least 3.
TEST(OptionsWindowTest, TheBackColorCaptionIsReadableOnDarkAndLightFaces) {
    MemoryRegistry reg;
    SettingsStore store{reg};
    int ends = 0;
    OptionsWindow dialog(GetModuleHandleW(nullptr), store, [] {}, [&] { ++ends; });
    dialog.show();
    pump(200);
    HWND button = GetDlgItem(dialog.hwnd(), kBackColorButton);
    ASSERT_NE(button, nullptr);
    struct Case { int32_t colour; const char* what; };
    const Case cases[] = {
        {16711680, "blue (the default)"}, {0, "black"},          {8388608, "navy"},
        {128, "dark red"},               {32768, "dark green"},  {255, "red"},
        {16711935, "magenta"},           {8421504, "grey"},      {16744576, "light blue"},
        {65535, "yellow"},               {16777215, "white"},    {65280, "green"},
    };
    for (const Case& c : cases) {
        dialog.setButtonColor(c.colour);
        UpdateWindow(button);
        pump(50);
        int w = 0, h = 0;
        const std::vector<uint32_t> px = test::windowPixels(button, w, h);
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 10);
        const uint32_t face = rgbOf(c.colour);
        // Inside the frame and the focus rectangle.
        int facePixels = 0, readable = 0;
        for (int y = 5; y < h - 5; ++y) {
            for (int x = 5; x < w - 5; ++x) {
                const uint32_t p = px[static_cast<size_t>(y) * w + x];
                if (p == face) ++facePixels;
                else if (contrast(p, face) >= 3) ++readable;
            }
        }
        EXPECT_GT(facePixels, (w - 10) * (h - 10) / 2) << c.what << ": the face shows the colour";
        EXPECT_GE(readable, 30) << c.what << ": caption pixels that stand out from the face";
    }
    DestroyWindow(dialog.hwnd());
}

namespace {
constexpr int kCountBox = 101, kSizeBox = 102, kSpeedBox = 103, kRandomSize = 104;
}  // namespace

// The controls reach the store as the user changes them: typed text in each box is stored at
// once under its own name, a click on Random Size stores the new state, and hiding the dialog
// ends the program at the next tick of its 1 s watchdog.
TEST(OptionsWindowTest, EachControlStoresItsSettingAndAHiddenDialogEnds) {
    MemoryRegistry reg;
    SettingsStore store{reg};
    int ends = 0;
    OptionsWindow dialog(GetModuleHandleW(nullptr), store, [] {}, [&] { ++ends; });
    dialog.show();
    pump(100);
    const std::string root = settingsRoot;
    struct Case { int id; const char* name; const wchar_t* text; const char* stored; };
    const Case cases[] = {{kCountBox, "MAX_MAL", L"37", "37"},
                          {kSizeBox, "SIZE_MAL", L"650", "650"},
                          {kSpeedBox, "SPEED_MAL", L"9", "9"}};
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog.hwnd(), c.id, c.text);
        EXPECT_EQ(reg.values[root + c.name], c.stored) << c.name;
    }
    const std::string before = reg.values[root + "SIZE_RANDOM"];
    SendMessageW(GetDlgItem(dialog.hwnd(), kRandomSize), BM_CLICK, 0, 0);
    EXPECT_NE(reg.values[root + "SIZE_RANDOM"], before);
    EXPECT_EQ(reg.values[root + "SIZE_RANDOM"], before == "1" ? "0" : "1");
    EXPECT_EQ(ends, 0);
    ShowWindow(dialog.hwnd(), SW_HIDE);
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < 300 && ends == 0; ++i) pump(10);
    QueryPerformanceCounter(&t1);
    const double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
    EXPECT_GE(ends, 1) << "the watchdog ends a hidden dialog";
    EXPECT_LE(ms, 2000) << "within its 1 s period";
    if (IsWindow(dialog.hwnd())) DestroyWindow(dialog.hwnd());
}

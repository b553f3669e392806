// The options dialog as a user reads it: each box found by where it sits (to the right of its
// label, on the label's row), not by its control id, shows the setting its label names, and
// what is typed into it is stored as that setting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/memoryRegistry.h"
#include "win32/win32_optionsWindow.h"
#include "win32/win32_window.h"

using namespace plx;

namespace {
struct Child {
    HWND hwnd;
    std::wstring cls, text;
    RECT r;  // in screen pixels
};

std::vector<Child> children(HWND parent) {
    std::vector<Child> out;
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM list) -> BOOL {
            Child c{h, std::wstring(64, L'\0'), std::wstring(64, L'\0'), {}};
            c.cls.resize(static_cast<size_t>(GetClassNameW(h, c.cls.data(), 64)));
            c.text.resize(static_cast<size_t>(GetWindowTextW(h, c.text.data(), 64)));
            GetWindowRect(h, &c.r);
            reinterpret_cast<std::vector<Child>*>(list)->push_back(c);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// The edit box nearest to the right of the label, on its row (their heights overlap).
const Child* boxBeside(const std::vector<Child>& all, const Child& label) {
    const Child* best = nullptr;
    for (const Child& c : all) {
        if (_wcsicmp(c.cls.c_str(), L"Edit") != 0) continue;
        if (c.r.left < label.r.right - 2 || c.r.top >= label.r.bottom || c.r.bottom <= label.r.top) continue;
        if (!best || c.r.left < best->r.left) best = &c;
    }
    return best;
}
}  // namespace

TEST(OptionsWindowLayout, EachBoxBesideItsLabelHoldsAndStoresThatLabelsSetting) {
    MemoryRegistry reg;
    const std::string root = settingsRoot;
    reg.values[root + "MAX_MAL"] = "37";
    reg.values[root + "SPEED_MAL"] = "9";
    reg.values[root + "SIZE_MAL"] = "650";
    SettingsStore store{reg};
    OptionsWindow dialog(GetModuleHandleW(nullptr), store, [] {}, [] {});
    dialog.show();
    pumpMessages(100);
    struct Case {
        const wchar_t* label;
        const char* name;
        const wchar_t* shown;
        const wchar_t* typed;
        const char* stored;
    };
    const Case cases[] = {{L"Add:", "MAX_MAL", L"37", L"41", "41"},
                          {L"Speed:", "SPEED_MAL", L"9", L"12", "12"},
                          {L"Size:", "SIZE_MAL", L"650", L"700", "700"}};
    const std::vector<Child> all = children(dialog.hwnd());
    for (const Case& c : cases) {
        const Child* label = nullptr;
        for (const Child& ch : all)
            if (ch.text == c.label) label = &ch;
        ASSERT_TRUE(label) << c.name;
        const Child* box = boxBeside(all, *label);
        ASSERT_TRUE(box) << c.name << ": no box beside its label";
        EXPECT_EQ(box->text, c.shown) << c.name;
        SetWindowTextW(box->hwnd, c.typed);
        pumpMessages(10);
        EXPECT_EQ(reg.values[root + c.name], c.stored) << c.name;
    }
    if (IsWindow(dialog.hwnd())) DestroyWindow(dialog.hwnd());
}

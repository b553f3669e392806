// What a user meets of the installer, read from outside it (run in the same Wine session):
//   plxprobe foreground TITLE box|window [SECONDS]
//                                    waits until the foreground window (the one that gets the
//                                    keys) is the message box ("box") or the installer's window
//                                    ("window": a dialog with pages) titled TITLE, trailing
//                                    blanks aside, and prints the box's text
//   plxprobe pages TITLE [SECONDS]   waits for the installer's window titled TITLE
//                                    and prints each of its visible controls (class, id, screen
//                                    rectangle, text) with what does not fit: "clipped" when the
//                                    control reaches out of its parent's client area, "cut" when
//                                    its text needs more room than the control has (as the
//                                    control wraps it, in its own font), "split" when a path in
//                                    its text (a word with "\") is wider than the control, so
//                                    that the control would break it inside a name; the last
//                                    line counts them ("misfits=N")
//   plxprobe shortcut FILE.lnk       prints a shortcut's target, arguments and icon
// Prints "key=value" lines; exit status 0 when it found what it was asked to read.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "win32/win32_text.h"

namespace {
std::string windowText(HWND h) {
    // WM_GETTEXT, not GetWindowText, which does not ask controls of other processes.
    wchar_t buf[1024];
    const int n = static_cast<int>(SendMessageW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf)));
    // One line per value: line breaks are written as \n.
    std::string s = plx::narrow(std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0))), out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::wstring trimmed(std::wstring s) {
    while (!s.empty() && s.back() == L' ') s.pop_back();
    return s;
}

// A visible dialog titled TITLE (trailing blanks aside): with inner pages (an installer's
// window: a dialog within the dialog) or without (a message box).
bool isDialogTitled(HWND h, const std::wstring& title, bool withPages) {
    wchar_t cls[64] = {}, text[256] = {};
    if (!h || !IsWindowVisible(h)) return false;
    GetClassNameW(h, cls, 64);
    GetWindowTextW(h, text, 256);
    if (std::wstring(cls) != L"#32770" || trimmed(title) != trimmed(text)) return false;
    return (FindWindowExW(h, nullptr, L"#32770", nullptr) != nullptr) == withPages;
}

struct TopSearch {
    const std::wstring* title;
    bool withPages;
    HWND found;
};

HWND findDialog(const std::wstring& title, bool withPages) {
    TopSearch ts = {&title, withPages, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* t = reinterpret_cast<TopSearch*>(lp);
            if (!isDialogTitled(h, *t->title, t->withPages)) return TRUE;
            t->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&ts));
    return ts.found;
}

int foreground(const std::wstring& title, const std::wstring& kind, int seconds) {
    const bool withPages = kind == L"window";
    for (int t = 0; t <= seconds * 20; ++t) {
        HWND f = GetForegroundWindow();
        if (isDialogTitled(f, title, withPages)) {
            std::printf("foreground=1\ntext=%s\n", windowText(GetDlgItem(f, 0xFFFF)).c_str());
            return 0;
        }
        Sleep(50);
    }
    std::printf("foreground=0\n");
    return 1;
}

struct PageCheck {
    HDC dc;
    HWND top;
    HFONT normal, bold, title;  // NSIS's fonts: the dialog's, the headers', the big pages' titles
    int misfits;
};

// A page with the big picture at its left (welcome and finish): its title is in the big font.
bool bigPage(HWND page) {
    HWND picture = GetDlgItem(page, 1200);
    return picture && (GetWindowLongPtrW(picture, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
}

// A window's client area in screen coordinates.
RECT clientOnScreen(HWND h) {
    RECT c;
    GetClientRect(h, &c);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
}

BOOL CALLBACK checkControl(HWND h, LPARAM lp) {
    auto* pc = reinterpret_cast<PageCheck*>(lp);
    if (!IsWindowVisible(h)) return TRUE;
    wchar_t clsBuf[64] = {};
    GetClassNameW(h, clsBuf, 64);
    const std::wstring cls = clsBuf;
    RECT r;
    GetWindowRect(h, &r);
    HWND parent = GetParent(h);
    const RECT pr = clientOnScreen(parent);
    bool clipped = r.left < pr.left || r.top < pr.top || r.right > pr.right || r.bottom > pr.bottom;
    // Lines and backgrounds (statics without text) may reach over the edge, as NSIS lays them.
    // The text as the control shows it, measured in the control's font.
    wchar_t buf[2048];
    const int n = static_cast<int>(SendMessageW(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf)));
    const std::wstring text(buf, static_cast<size_t>(n > 0 ? n : 0));
    RECT c;
    GetClientRect(h, &c);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(pc->dc, font) : nullptr;
    const char* fontName = "own";
    if (!old || old == HGDI_ERROR) {
        // Another process's font is not told (Wine) or cannot be selected here: the one NSIS
        // gives that control.
        HFONT made = pc->normal;
        fontName = "dialog";
        const int id = GetDlgCtrlID(h);
        if (id == 1201 && bigPage(parent)) {
            made = pc->title;
            fontName = "title";
        } else if (id == 1037 && parent == pc->top) {
            made = pc->bold;
            fontName = "bold";
        }
        old = SelectObject(pc->dc, made);
    }
    bool cut = false, split = false;
    const int type = static_cast<int>(style & SS_TYPEMASK);
    if (cls == L"Static" && !text.empty() && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)) {
        RECT need = {0, 0, c.right, 0};
        const UINT noPrefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        DrawTextW(pc->dc, text.c_str(), static_cast<int>(text.size()), &need,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | noPrefix);
        cut = need.bottom > c.bottom || need.right > c.right;
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find_first_of(L" \t\r\n", i);
            if (j == std::wstring::npos) j = text.size();
            const std::wstring word = text.substr(i, j - i);
            SIZE sz = {};
            if (word.find(L'\\') != std::wstring::npos &&
                GetTextExtentPoint32W(pc->dc, word.c_str(), static_cast<int>(word.size()), &sz) && sz.cx > c.right)
                split = true;
            i = j + 1;
        }
    } else if (cls == L"Button" && !text.empty()) {
        const int kind = static_cast<int>(style & BS_TYPEMASK);
        SIZE sz = {};
        GetTextExtentPoint32W(pc->dc, text.c_str(), static_cast<int>(text.size()), &sz);
        const bool box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                         kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
        // The box and the gap before the text, as Windows draws them.
        const int extra = box ? GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) : 4;
        if (text.find(L'&') != std::wstring::npos) {
            RECT need = {0, 0, 0, 0};
            DrawTextW(pc->dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_SINGLELINE);
            sz.cx = need.right;
        }
        cut = !(style & BS_MULTILINE) && sz.cx + extra > c.right;
    }
    SelectObject(pc->dc, old);
    const bool decoration = cls == L"Static" && text.empty();
    clipped = clipped && !decoration;
    const int misfit = (clipped ? 1 : 0) + (cut ? 1 : 0) + (split ? 1 : 0);
    pc->misfits += misfit;
    std::printf("control id=%d parent=%d class=%s x=%ld y=%ld w=%ld h=%ld font=%s%s%s%s text=%s\n", GetDlgCtrlID(h),
                GetDlgCtrlID(parent), plx::narrow(cls).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                fontName, clipped ? " clipped" : "", cut ? " cut" : "", split ? " split" : "",
                windowText(h).c_str());
    return TRUE;
}

int pages(const std::wstring& title, int seconds) {
    HWND top = nullptr;
    for (int t = 0; t <= seconds * 20 && !(top = findDialog(title, true)); ++t) Sleep(50);
    if (!top) {
        std::printf("error=no window titled '%s'\n", plx::narrow(title).c_str());
        return 1;
    }
    PageCheck pc = {GetDC(nullptr), top, nullptr, nullptr, nullptr, 0};
    // NSIS's fonts: "MS Shell Dlg" at 8 points, bold for the headers, 12 points bold for the
    // titles of the welcome and finish pages.
    auto make = [&](int points, int weight) {
        return CreateFontW(-MulDiv(points, GetDeviceCaps(pc.dc, LOGPIXELSY), 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    };
    pc.normal = make(8, FW_NORMAL);
    pc.bold = make(8, FW_BOLD);
    pc.title = make(12, FW_BOLD);
    std::printf("window text=%s\n", windowText(top).c_str());
    EnumChildWindows(top, checkControl, reinterpret_cast<LPARAM>(&pc));
    DeleteObject(pc.normal);
    DeleteObject(pc.bold);
    DeleteObject(pc.title);
    ReleaseDC(nullptr, pc.dc);
    std::printf("misfits=%d\n", pc.misfits);
    return 0;
}

int shortcut(const wchar_t* file) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int rc = 1;
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file, STGM_READ))) {
        wchar_t target[MAX_PATH] = {}, args[1024] = {}, icon[MAX_PATH] = {};
        int iconIndex = 0;
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(args, 1024);
        link->GetIconLocation(icon, MAX_PATH, &iconIndex);
        std::printf("target=%s\narguments=%s\nicon=%s,%d\n", plx::narrow(target).c_str(), plx::narrow(args).c_str(),
                    plx::narrow(icon).c_str(), iconIndex);
        rc = 0;
    } else {
        std::printf("error=cannot read the shortcut\n");
    }
    if (persist) persist->Release();
    if (link) link->Release();
    CoUninitialize();
    return rc;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    auto num = [&](int i, int fallback) { return argc > i ? _wtoi(argv[i]) : fallback; };
    int rc = 2;
    if (mode == L"foreground" && argc > 2) rc = foreground(argv[2], argc > 3 ? argv[3] : L"box", num(4, 10));
    else if (mode == L"pages" && argc > 2) rc = pages(argv[2], num(3, 10));
    else if (mode == L"shortcut" && argc > 2) rc = shortcut(argv[2]);
    else std::printf("usage: plxprobe foreground TITLE box|window [SECONDS] | pages TITLE [SECONDS] | shortcut FILE.lnk\n");
    std::fflush(stdout);
    return rc;
}

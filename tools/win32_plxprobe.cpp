// plxprobe: drives and reads the Windows program's dialogs for tests, from another process.
//   plxprobe owned PLX.scr colon|space|invalid|unsigned|negative close|field
//                                    starts "PLX.scr /c:HWND" ("/c HWND"; "invalid": a handle
//                                    that names no window; "unsigned" and "negative": the same
//                                    window written as 0xFFFF0000 plus its low 16 bits, which
//                                    Wine takes for any generation, unsigned or sign-extended)
//                                    with a window of its own as HWND,
//                                    prints the dialog's owner and whether that window is
//                                    enabled, then closes the dialog or presses "Start" and
//                                    double-clicks the field, and prints the same after the end
//   plxprobe raise                   brings the options dialog to the front as the user would
//                                    (after "Start"), prints where it is and whether the field
//                                    is topmost
//   plxprobe dialog [SECONDS]        waits for the options dialog and prints its controls (class,
//                                    screen rectangle, text, check state) and which one has focus
//   plxprobe msgbox TITLE [SECONDS]  waits for a message box and prints its text
//   plxprobe color R G B | cancel    fills in the open colour picker and presses OK, or Cancel
//   plxprobe close                   closes the options dialog as its close button does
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
//   plxprobe display W H             changes the display mode to W x H pixels, as the system's
//                                    display settings do (ChangeDisplaySettingsEx), and prints the
//                                    result and the virtual screen's new size
// Prints "key=value" lines; exit status 0 when every check passed.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "win32/win32_text.h"
#include "win32/win32_window.h"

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

// Waits until FindWindow finds a visible window; pumping, so that this tool's own windows
// answer meanwhile, when it has any.
HWND waitFor(const wchar_t* cls, const wchar_t* title, int seconds, bool pumping = false) {
    for (int t = 0; t <= seconds * 20; ++t) {
        HWND h = FindWindowW(cls, title);
        if (h && IsWindowVisible(h)) return h;
        if (pumping)
            plx::pumpMessages(50);
        else
            Sleep(50);
    }
    return nullptr;
}

BOOL CALLBACK printControl(HWND h, LPARAM) {
    wchar_t cls[64];
    GetClassNameW(h, cls, 64);
    RECT r;
    GetWindowRect(h, &r);
    const int id = GetDlgCtrlID(h);
    const LRESULT check = SendMessageW(h, BM_GETCHECK, 0, 0);
    std::printf("control id=%d class=%s x=%ld y=%ld w=%ld h=%ld check=%d text=%s\n", id, plx::narrow(cls).c_str(), r.left,
                r.top, r.right - r.left, r.bottom - r.top, std::wstring(cls) == L"Button" ? int(check) : -1,
                windowText(h).c_str());
    return TRUE;
}

int dialog(int seconds) {
    HWND d = waitFor(L"PLXOptions", L"PLX", seconds);
    if (!d) {
        std::printf("error=no options dialog\n");
        return 1;
    }
    RECT w, c;
    GetWindowRect(d, &w);
    GetClientRect(d, &c);
    POINT origin = {0, 0};
    ClientToScreen(d, &origin);
    const LONG_PTR style = GetWindowLongPtrW(d, GWL_STYLE);
    std::printf("dialog x=%ld y=%ld w=%ld h=%ld client_x=%ld client_y=%ld client_w=%ld client_h=%ld minbox=%d maxbox=%d "
                "sizebox=%d sysmenu=%d text=%s\n",
                w.left, w.top, w.right - w.left, w.bottom - w.top, origin.x, origin.y, c.right, c.bottom,
                (style & WS_MINIMIZEBOX) ? 1 : 0, (style & WS_MAXIMIZEBOX) ? 1 : 0, (style & WS_THICKFRAME) ? 1 : 0,
                (style & WS_SYSMENU) ? 1 : 0, windowText(d).c_str());
    EnumChildWindows(d, printControl, 0);
    GUITHREADINFO gi = {};
    gi.cbSize = sizeof gi;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(d, nullptr), &gi) && gi.hwndFocus)
        std::printf("focus id=%d\n", GetDlgCtrlID(gi.hwndFocus));
    DWORD selStart = 0, selEnd = 0;
    if (gi.hwndFocus) {
        SendMessageW(gi.hwndFocus, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        std::printf("selection %lu %lu\n", selStart, selEnd);
    }
    return 0;
}

int msgbox(const std::wstring& title, int seconds) {
    HWND b = waitFor(L"#32770", title.c_str(), seconds);
    if (!b) {
        std::printf("error=no message box\n");
        return 1;
    }
    HWND text = GetDlgItem(b, 0xFFFF);  // the message text's static control
    std::printf("text=%s\n", windowText(text).c_str());
    return 0;
}

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

int owned(HINSTANCE inst, const std::wstring& scr, const std::wstring& form, const std::wstring& ending) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ownerProc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"PLXOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, L"PLXOwner", L"PLX owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 400, 300,
                                 nullptr, nullptr, inst, nullptr);
    long long handle = static_cast<long long>(reinterpret_cast<intptr_t>(owner));
    if (form == L"invalid") {
        HWND gone = CreateWindowExW(0, L"PLXOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, inst, nullptr);
        handle = static_cast<long long>(reinterpret_cast<intptr_t>(gone));
        DestroyWindow(gone);
    } else if (form == L"unsigned" || form == L"negative") {
        handle = 0xFFFF0000LL | (handle & 0xFFFF);
        if (form == L"negative") handle -= 0x100000000LL;
    }
    plx::pumpMessages(200);
    wchar_t cmd[1024];
    std::swprintf(cmd, 1024, L"\"%ls\" /c%lc%lld", scr.c_str(), form == L"space" ? L' ' : L':', handle);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("error=cannot start the screen saver\n");
        return 2;
    }
    HWND d = waitFor(L"PLXOptions", L"PLX", 15, true);
    std::printf("dialog=%d\n", d ? 1 : 0);
    if (d) {
        plx::pumpMessages(300);
        const HWND o = GetWindow(d, GW_OWNER);
        std::printf("dialog_owner=%s\n", o == owner ? "ours" : o ? "other" : "none");
        std::printf("owner_enabled_while_open=%d\n", IsWindowEnabled(owner) ? 1 : 0);
        if (ending == L"field") {
            SendMessageW(GetDlgItem(d, 107), BM_CLICK, 0, 0);  // "Start"
            HWND field = waitFor(L"PLXScreen", L"PLX", 10, true);
            std::printf("field=%d\n", field ? 1 : 0);
            if (field) {
                plx::pumpMessages(500);
                std::printf("owner_enabled_with_field=%d\n", IsWindowEnabled(owner) ? 1 : 0);
                PostMessageW(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
            }
        } else {
            PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    DWORD waited = WAIT_TIMEOUT;
    for (int t = 0; t < 250 && waited == WAIT_TIMEOUT; ++t) {
        plx::pumpMessages(20);
        waited = WaitForSingleObject(pi.hProcess, 0);
    }
    std::printf("ended=%d\n", waited == WAIT_OBJECT_0 ? 1 : 0);
    plx::pumpMessages(200);
    std::printf("owner_enabled_after=%d\n", IsWindowEnabled(owner) ? 1 : 0);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return d ? 0 : 1;
}

int raise() {
    HWND d = waitFor(L"PLXOptions", L"PLX", 10);
    HWND field = waitFor(L"PLXScreen", L"PLX", 10);
    if (!d || !field) {
        std::printf("error=no dialog or no field\n");
        return 1;
    }
    std::printf("field_topmost=%d\n", (GetWindowLongPtrW(field, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    // What the task switcher does: the dialog becomes the foreground window, at the top of its band.
    SetForegroundWindow(d);
    SetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Sleep(300);
    RECT r;
    GetWindowRect(d, &r);
    std::printf("dialog_x=%ld\ndialog_y=%ld\ndialog_w=%ld\ndialog_h=%ld\n", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
    return 0;
}

int display(int w, int h) {
    DEVMODEW dm = {};
    dm.dmSize = sizeof dm;
    dm.dmPelsWidth = static_cast<DWORD>(w);
    dm.dmPelsHeight = static_cast<DWORD>(h);
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG rc = ChangeDisplaySettingsExW(nullptr, &dm, nullptr, 0, nullptr);
    std::printf("result=%ld\nvirtual=%d %d %d %d\n", rc, GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return rc == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

int color(int argc, wchar_t** argv) {
    HWND picker = waitFor(L"#32770", L"Color", 10);
    if (!picker) {
        std::printf("error=no colour picker\n");
        return 1;
    }
    if (std::wstring(argv[2]) == L"cancel") {
        SendMessageW(GetDlgItem(picker, IDCANCEL), BM_CLICK, 0, 0);
        return 0;
    }
    if (argc < 5) return 2;
    for (int i = 0; i < 3; ++i) SetDlgItemTextW(picker, 706 + i, argv[2 + i]);
    Sleep(100);
    SendMessageW(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
    return 0;
}
// ---- The installer ----------------------------------------------------------------------------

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

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    auto num = [&](int i, int fallback) { return argc > i ? _wtoi(argv[i]) : fallback; };
    int rc = 2;
    if (mode == L"owned" && argc > 4) rc = owned(inst, argv[2], argv[3], argv[4]);
    else if (mode == L"raise") rc = raise();
    else if (mode == L"dialog") rc = dialog(num(2, 10));
    else if (mode == L"msgbox" && argc > 2) rc = msgbox(argv[2], num(3, 10));
    else if (mode == L"color" && argc > 2) rc = color(argc, argv);
    else if (mode == L"close") {
        HWND d = FindWindowW(L"PLXOptions", L"PLX");
        rc = d && PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    else if (mode == L"display" && argc > 3) rc = display(num(2, 0), num(3, 0));
    else if (mode == L"foreground" && argc > 2) rc = foreground(argv[2], argc > 3 ? argv[3] : L"box", num(4, 10));
    else if (mode == L"pages" && argc > 2) rc = pages(argv[2], num(3, 10));
    else if (mode == L"shortcut" && argc > 2) rc = shortcut(argv[2]);
    else
        std::printf("usage: plxprobe owned PLX.scr colon|space|invalid|unsigned|negative close|field | raise | "
                    "dialog [SECONDS] | msgbox TITLE [SECONDS] | color R G B|cancel | close | display W H | "
                    "foreground TITLE box|window [SECONDS] | pages TITLE [SECONDS] | shortcut FILE.lnk\n");
    std::fflush(stdout);
    return rc;
}

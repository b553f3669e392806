// plxhost: a stand-in for the Screen Saver Settings preview, for trying and testing "/p".
//   plxhost spawn PLX.scr [SECONDS [W H [W2 H2]]]
//                                    starts "PLX.scr /p HWND" as its own process with a preview
//                                    area of W x H pixels (152 x 112), checks that its window
//                                    became a child of the preview area, resizes the area to
//                                    W2 x H2 when given, then destroys the host window and checks
//                                    that the process ends
//   plxhost area W H                 a host with a W x H preview area whose handle it prints
//                                    ("area=HWND"); runs until it is killed or closed
//   plxhost probe HWND [SECONDS]     waits for a window of another process inside the area HWND
//                                    and prints its size and its process id
//   plxhost owned PLX.scr colon|space|invalid|unsigned|negative close|field
//                                    starts "PLX.scr /c:HWND" ("/c HWND"; "invalid": a handle
//                                    that names no window; "unsigned" and "negative": the same
//                                    window written as 0xFFFF0000 plus its low 16 bits, which
//                                    Wine takes for any generation, unsigned or sign-extended)
//                                    with a window of its own as HWND,
//                                    prints the dialog's owner and whether that window is
//                                    enabled, then closes the dialog or presses "Start" and
//                                    double-clicks the field, and prints the same after the end
//   plxhost raise                    brings the options dialog to the front as the user would
//                                    (after "Start"), prints where it is and whether the field
//                                    is topmost
//   plxhost inproc [SECONDS [W H]]   runs the preview inside this process (on a second thread), so
//                                    that what it draws shows on screen; 0 seconds: until closed
//   plxhost dialog [SECONDS]         waits for the options dialog and prints its controls (class,
//                                    screen rectangle, text, check state) and which one has focus
//   plxhost msgbox TITLE [SECONDS]   waits for a message box and prints its text
//   plxhost color R G B | cancel     fills in the open colour picker and presses OK, or Cancel
//   plxhost close                    closes the options dialog as its close button does
//   plxhost ticktime [TICKS] [--balls N] [--random-size 0|1] [--size S] [--registry]
//                                    times the frame tick with its copy to the window, full screen
//                                    with the default settings (or N balls, random sizes on or
//                                    off, size S), against copying the whole window; also the
//                                    longest tick, the start of the field and the pool's threads;
//                                    --registry: the settings from (and N and the sizes into) the
//                                    registry
//   plxhost display W H              changes the display mode to W x H pixels, as the system's
//                                    display settings do (ChangeDisplaySettingsEx), and prints the
//                                    result and the virtual screen's new size
// Prints "key=value" lines; exit status 0 when every check passed.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "win32/win32_app.h"
#include "settings/memoryRegistry.h"
#include "win32/win32_registry.h"
#include "sim/workers.h"
#include "win32/win32_text.h"

namespace {
HWND gArea = nullptr;

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND makeHost(HINSTANCE inst, int areaW = 152, int areaH = 112) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PLXHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"PLXHost", L"PLX preview host", WS_POPUP | WS_VISIBLE, 100, 100,
                                std::max(200, areaW + 48), std::max(160, areaH + 48), nullptr, nullptr, inst,
                                nullptr);
    // The preview area, as the settings dialog has one: 152 x 112 pixels at (20, 20).
    gArea = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 20, 20, areaW, areaH, host,
                            nullptr, inst, nullptr);
    return host;
}

// Pumps messages for the given time (or until WM_QUIT when ms < 0).
bool pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms < 0 ? 0 : ms);
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return false;
            TranslateMessage(&m);
            DispatchMessageW(&m);
            // Ticks longer than the timer's interval keep a WM_TIMER always waiting.
            if (ms >= 0 && static_cast<int>(end - GetTickCount()) <= 0) return true;
        }
        if (ms >= 0 && static_cast<int>(end - GetTickCount()) <= 0) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

struct ChildSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findChild(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<ChildSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->pid) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

void printChild(const char* prefix, HWND child, HWND area) {
    RECT r;
    GetWindowRect(child, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(area, &p);
    std::printf("%s_x=%ld\n%s_y=%ld\n%s_w=%ld\n%s_h=%ld\n", prefix, p.x, prefix, p.y, prefix, r.right - r.left,
                prefix, r.bottom - r.top);
}

int spawn(HINSTANCE inst, const std::wstring& scr, int seconds, int areaW, int areaH, int resizeW, int resizeH) {
    HWND host = makeHost(inst, areaW, areaH);
    pump(200);
    wchar_t cmd[1024];
    std::swprintf(cmd, 1024, L"\"%ls\" /p %lld", scr.c_str(), static_cast<long long>(reinterpret_cast<intptr_t>(gArea)));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("error=cannot start the screen saver\n");
        return 2;
    }
    ChildSearch s = {pi.dwProcessId, nullptr};
    for (int t = 0; t < seconds * 10 && !s.found; ++t) {
        pump(100);
        EnumChildWindows(gArea, findChild, reinterpret_cast<LPARAM>(&s));
    }
    bool ok = s.found != nullptr;
    std::printf("child=%d\n", ok ? 1 : 0);
    if (s.found) {
        RECT r;
        GetWindowRect(s.found, &r);
        POINT p = {r.left, r.top};
        ScreenToClient(gArea, &p);
        const LONG_PTR style = GetWindowLongPtrW(s.found, GWL_STYLE);
        std::printf("parent_ok=%d\nchild_x=%ld\nchild_y=%ld\nchild_w=%ld\nchild_h=%ld\nchild_style_child=%d\nchild_visible=%d\n",
                    GetParent(s.found) == gArea ? 1 : 0, p.x, p.y, r.right - r.left, r.bottom - r.top,
                    (style & WS_CHILD) ? 1 : 0, (style & WS_VISIBLE) ? 1 : 0);
        ok = ok && GetParent(s.found) == gArea;
        if (resizeW > 0 && resizeH > 0) {
            SetWindowPos(host, nullptr, 0, 0, std::max(200, resizeW + 48), std::max(160, resizeH + 48),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(gArea, nullptr, 0, 0, resizeW, resizeH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The preview looks at its host about twice a second.
            const DWORD r0 = GetTickCount();
            RECT now = {};
            while (GetTickCount() - r0 < 3000) {
                pump(20);
                GetWindowRect(s.found, &now);
                if (now.right - now.left == resizeW && now.bottom - now.top == resizeH) break;
            }
            printChild("resized", s.found, gArea);
            std::printf("resize_ms=%lu\n", GetTickCount() - r0);
        }
    }
    const DWORD alive = WaitForSingleObject(pi.hProcess, 0);
    std::printf("running_before_destroy=%d\n", alive == WAIT_TIMEOUT ? 1 : 0);
    ok = ok && alive == WAIT_TIMEOUT;
    const DWORD t0 = GetTickCount();
    DestroyWindow(host);
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && GetTickCount() - t0 < 5000) {
        pump(20);
        waited = WaitForSingleObject(pi.hProcess, 0);
    }
    std::printf("ended_after_destroy=%d\nend_ms=%lu\n", waited == WAIT_OBJECT_0 ? 1 : 0, GetTickCount() - t0);
    ok = ok && waited == WAIT_OBJECT_0;
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

int inproc(HINSTANCE inst, int seconds, int areaW, int areaH) {
    HWND host = makeHost(inst, areaW, areaH);
    pump(100);
    const std::string arg = "/p " + std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(gArea)));
    DWORD threadId = 0;
    std::thread preview([&] {
        threadId = GetCurrentThreadId();
        // Ending the preview here only ends its thread's loop.
        plx::Win32App app(inst, [] { PostQuitMessage(0); });
        app.open(arg);
        app.run();
    });
    pump(seconds > 0 ? seconds * 1000 : -1);
    std::printf("host_closed=%d\n", IsWindow(host) ? 0 : 1);
    if (IsWindow(host)) DestroyWindow(host);
    preview.join();
    std::fflush(stdout);
    return 0;
}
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
            pump(50);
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

int area(HINSTANCE inst, int w, int h) {
    makeHost(inst, w, h);
    std::printf("area=%lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(gArea)));
    std::fflush(stdout);
    pump(-1);
    return 0;
}

int probe(HWND areaWindow, int seconds) {
    ChildSearch s = {0, nullptr};
    // Any child will do: look for the first one.
    auto first = [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<ChildSearch*>(lp)->found = h;
        return FALSE;
    };
    for (int t = 0; t <= seconds * 20 && !s.found; ++t) {
        EnumChildWindows(areaWindow, first, reinterpret_cast<LPARAM>(&s));
        if (!s.found) Sleep(50);
    }
    std::printf("child=%d\n", s.found ? 1 : 0);
    if (!s.found) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(s.found, &pid);
    printChild("child", s.found, areaWindow);
    std::printf("child_pid=%lu\n", pid);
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
    pump(200);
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
        pump(300);
        const HWND o = GetWindow(d, GW_OWNER);
        std::printf("dialog_owner=%s\n", o == owner ? "ours" : o ? "other" : "none");
        std::printf("owner_enabled_while_open=%d\n", IsWindowEnabled(owner) ? 1 : 0);
        if (ending == L"field") {
            SendMessageW(GetDlgItem(d, 107), BM_CLICK, 0, 0);  // "Start"
            HWND field = waitFor(L"PLXScreen", L"PLX", 10, true);
            std::printf("field=%d\n", field ? 1 : 0);
            if (field) {
                pump(500);
                std::printf("owner_enabled_with_field=%d\n", IsWindowEnabled(owner) ? 1 : 0);
                PostMessageW(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
            }
        } else {
            PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    DWORD waited = WAIT_TIMEOUT;
    for (int t = 0; t < 250 && waited == WAIT_TIMEOUT; ++t) {
        pump(20);
        waited = WaitForSingleObject(pi.hProcess, 0);
    }
    std::printf("ended=%d\n", waited == WAIT_OBJECT_0 ? 1 : 0);
    pump(200);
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

int ticktime(int ticks, int balls, int randomSize, int size, bool registry) {
    plx::MemoryRegistry memory;
    plx::Win32Registry system;
    plx::RegistryBackend& reg = registry ? static_cast<plx::RegistryBackend&>(system) : memory;
    if (size >= 0) reg.write(std::string(plx::settingsRoot) + "SIZE_MAL", std::to_string(size));
    if (balls >= 0) reg.write(std::string(plx::settingsRoot) + "MAX_MAL", std::to_string(balls));
    if (randomSize >= 0) reg.write(std::string(plx::settingsRoot) + "SIZE_RANDOM", std::to_string(randomSize));
    plx::SettingsStore store(reg);
    plx::ScreenWindow w(GetModuleHandleW(nullptr), store, [] {});
    w.show();
    w.maximize();
    LARGE_INTEGER f, t0, t1, t2, s0, s1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&s0);
    w.start();
    w.flush(true);
    GdiFlush();
    QueryPerformanceCounter(&s1);
    pump(200);
    QueryPerformanceCounter(&t0);
    LONGLONG longest = 0, before = t0.QuadPart;
    for (int i = 0; i < ticks; ++i) {
        w.tick();
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        longest = std::max(longest, now.QuadPart - before);
        before = now.QuadPart;
    }
    GdiFlush();
    QueryPerformanceCounter(&t1);
    for (int i = 0; i < ticks; ++i) {
        w.form().frameTick();
        w.flush(true);
    }
    GdiFlush();
    QueryPerformanceCounter(&t2);
    // The tick alone: what the copy to the window adds is the difference.
    for (int i = 0; i < ticks; ++i) w.form().frameTick();
    LARGE_INTEGER t3;
    QueryPerformanceCounter(&t3);
    w.flush(true);
    const double us = 1e6 / static_cast<double>(f.QuadPart) / ticks;
    std::printf("balls=%d random_size=%d screen=%dx%d ticks=%d\n", plx::lastIndex(w.form().balls),
                store.getRandomSize() != 0 ? 1 : 0, w.surface().width(), w.surface().height(), ticks);
    std::printf("threads=%d\nstart_ms=%.1f\n", plx::Workers::cores(),
                static_cast<double>(s1.QuadPart - s0.QuadPart) * 1e3 / static_cast<double>(f.QuadPart));
    std::printf("tick_with_changed_copy_us=%.1f\ntick_with_whole_copy_us=%.1f\ntick_without_copy_us=%.1f\n"
                "longest_tick_us=%.1f\n",
                static_cast<double>(t1.QuadPart - t0.QuadPart) * us, static_cast<double>(t2.QuadPart - t1.QuadPart) * us,
                static_cast<double>(t3.QuadPart - t2.QuadPart) * us,
                static_cast<double>(longest) * 1e6 / static_cast<double>(f.QuadPart));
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
}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    auto num = [&](int i, int fallback) { return argc > i ? _wtoi(argv[i]) : fallback; };
    if (mode == L"spawn" && argc > 2)
        return spawn(inst, argv[2], num(3, 10), num(4, 152), num(5, 112), num(6, 0), num(7, 0));
    if (mode == L"area" && argc > 3) return area(inst, num(2, 152), num(3, 112));
    if (mode == L"owned" && argc > 4) {
        const int rc = owned(inst, argv[2], argv[3], argv[4]);
        std::fflush(stdout);
        return rc;
    }
    if (mode == L"inproc") return inproc(inst, num(2, 0), num(3, 152), num(4, 112));
    int rc = 2;
    if (mode == L"dialog") rc = dialog(argc > 2 ? _wtoi(argv[2]) : 10);
    else if (mode == L"msgbox" && argc > 2) rc = msgbox(argv[2], argc > 3 ? _wtoi(argv[3]) : 10);
    else if (mode == L"color" && argc > 2) rc = color(argc, argv);
    else if (mode == L"ticktime") {
        int ticks = 1000, balls = -1, randomSize = -1, size = -1;
        bool registry = false;
        for (int i = 2; i < argc; ++i) {
            const std::wstring a = argv[i];
            if (a == L"--registry") registry = true;
            else if (a == L"--balls" && i + 1 < argc) balls = _wtoi(argv[++i]);
            else if (a == L"--random-size" && i + 1 < argc) randomSize = _wtoi(argv[++i]) != 0;
            else if (a == L"--size" && i + 1 < argc) size = _wtoi(argv[++i]);
            else ticks = _wtoi(argv[i]);
        }
        rc = ticks > 0 ? ticktime(ticks, balls, randomSize, size, registry) : 2;
    }
    else if (mode == L"probe" && argc > 2)
        rc = probe(reinterpret_cast<HWND>(static_cast<intptr_t>(_wtoi64(argv[2]))), num(3, 10));
    else if (mode == L"raise") rc = raise();
    else if (mode == L"display" && argc > 3) rc = display(num(2, 0), num(3, 0));
    else if (mode == L"close") {
        HWND d = FindWindowW(L"PLXOptions", L"PLX");
        rc = d && PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    else
        std::printf("usage: plxhost spawn PLX.scr [SECONDS [W H [W2 H2]]] | area W H | probe HWND [SECONDS] | "
                    "owned PLX.scr colon|space|invalid|unsigned|negative close|field | raise | inproc [SECONDS [W H]] | "
                    "dialog [SECONDS] | msgbox TITLE [SECONDS] | color R G B|cancel | close | ticktime [TICKS] [--balls N] [--random-size 0|1] [--size S] [--registry] | display W H\n");
    std::fflush(stdout);
    return rc;
}

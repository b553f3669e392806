// plxhost: a stand-in for the Screen Saver Settings preview, for trying and testing "/p"; the
// twin of x11_plxhost.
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
//   plxhost inproc [SECONDS [W H]]   runs the preview inside this process (on a second thread), so
//                                    that what it draws shows on screen; 0 seconds: until closed
// Prints "key=value" lines; exit status 0 when every check passed.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "win32/win32_app.h"
#include "win32/win32_window.h"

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
    plx::pumpMessages(200);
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
        plx::pumpMessages(100);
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
                plx::pumpMessages(20);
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
        plx::pumpMessages(20);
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
    plx::pumpMessages(100);
    const std::string arg = "/p " + std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(gArea)));
    DWORD threadId = 0;
    std::thread preview([&] {
        threadId = GetCurrentThreadId();
        // Ending the preview here only ends its thread's loop.
        plx::Win32App app(inst, [] { PostQuitMessage(0); });
        app.open(arg);
        app.run();
    });
    plx::pumpMessages(seconds > 0 ? seconds * 1000 : -1);
    std::printf("host_closed=%d\n", IsWindow(host) ? 0 : 1);
    if (IsWindow(host)) DestroyWindow(host);
    preview.join();
    std::fflush(stdout);
    return 0;
}
int area(HINSTANCE inst, int w, int h) {
    makeHost(inst, w, h);
    std::printf("area=%lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(gArea)));
    std::fflush(stdout);
    plx::pumpMessages(-1);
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

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    auto num = [&](int i, int fallback) { return argc > i ? _wtoi(argv[i]) : fallback; };
    int rc = 2;
    if (mode == L"spawn" && argc > 2)
        rc = spawn(inst, argv[2], num(3, 10), num(4, 152), num(5, 112), num(6, 0), num(7, 0));
    else if (mode == L"area" && argc > 3)
        rc = area(inst, num(2, 152), num(3, 112));
    else if (mode == L"probe" && argc > 2)
        rc = probe(reinterpret_cast<HWND>(static_cast<intptr_t>(_wtoi64(argv[2]))), num(3, 10));
    else if (mode == L"inproc")
        rc = inproc(inst, num(2, 0), num(3, 152), num(4, 112));
    else
        std::printf("usage: plxhost spawn PLX.scr [SECONDS [W H [W2 H2]]] | area W H | probe HWND [SECONDS] | "
                    "inproc [SECONDS [W H]]\n");
    std::fflush(stdout);
    return rc;
}

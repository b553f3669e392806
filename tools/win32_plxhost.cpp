// plxhost: a stand-in for the Screen Saver Settings preview, for trying and testing "/p".
//   plxhost spawn PLX.scr [SECONDS]  starts "PLX.scr /p HWND" as its own process, checks that its
//                                    window became a child of the preview area, then destroys the
//                                    host window and checks that the process ends
//   plxhost inproc [SECONDS]         runs the preview inside this process (on a second thread), so
//                                    that what it draws shows on screen; 0 seconds: until closed
// Prints "key=value" lines; exit status 0 when every check passed.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/win32_app.h"

namespace {
HWND gArea = nullptr;

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND makeHost(HINSTANCE inst) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PLXHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"PLXHost", L"PLX preview host", WS_POPUP | WS_VISIBLE, 100, 100, 200, 160,
                                nullptr, nullptr, inst, nullptr);
    // The preview area, as the settings dialog has one: 152 x 112 pixels at (20, 20).
    gArea = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 20, 20, 152, 112, host,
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

int spawn(HINSTANCE inst, const std::wstring& scr, int seconds) {
    HWND host = makeHost(inst);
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

int inproc(HINSTANCE inst, int seconds) {
    HWND host = makeHost(inst);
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
}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"spawn" && argc > 2) return spawn(inst, argv[2], argc > 3 ? _wtoi(argv[3]) : 10);
    if (mode == L"inproc") return inproc(inst, argc > 2 ? _wtoi(argv[2]) : 0);
    std::printf("usage: plxhost spawn PLX.scr [SECONDS] | plxhost inproc [SECONDS]\n");
    return 2;
}

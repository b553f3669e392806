/*
 * Supplies what the program's windows share: twip conversion, class registration, teardown, a
 * message loop with a time limit, and one process-wide action for running out of memory. That
 * action has to be set before endOutOfMemory is called, or the process terminates.
 */
#include "win32/win32_window.h"

#include <algorithm>
#include <exception>

#include "win32/resource.h"

namespace plx {
namespace {
std::function<void()>& outOfMemoryEnd() {
    static std::function<void()> end;
    return end;
}
}  // namespace

void setOutOfMemoryEnd(std::function<void()> end) { outOfMemoryEnd() = std::move(end); }

void endOutOfMemory() {
    if (outOfMemoryEnd()) {
        outOfMemoryEnd()();
        return;
    }
    std::terminate();
}

// There are 1440 twips to an inch: 96 dpi gives 15 per pixel, 144 dpi gives 10. A reading of zero
// counts as 96.
double screenTwipsPerPixel() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// Adding 0.5 before the cast rounds sizes to the nearest pixel: 1000 twips at 15 are 66.67, so 67.
int twipsToPixels(int twips, double twipsPerPixel) { return static_cast<int>(twips / twipsPerPixel + 0.5); }

void registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style,
                         HBRUSH background) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // A name already registered keeps its first procedure and style.
    if (GetClassInfoExW(instance, name, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The program's icon, in the title bar and the task switcher; none in a module without it.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PLX));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PLX), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void destroyObjectWindow(HWND& hwnd) {
    if (!hwnd) return;
    // DestroyWindow sends WM_DESTROY before it returns; with the slot cleared first, the window
    // procedure finds zero there.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool pumpMessages(int ms, const std::function<bool()>& done) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms < 0 ? 0 : ms);
    // The signed difference survives the tick counter's wrap: end 5 and now 0xFFFFFFFB leave 10
    // ms. A negative ms means no limit.
    auto timeUp = [&] { return ms >= 0 && static_cast<int>(end - GetTickCount()) <= 0; };
    for (;;) {
        if (done && done()) return true;
        if (timeUp()) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // False therefore means either time up or quit, and the quit message is gone from the
            // queue.
            if (m.message == WM_QUIT) return false;
            TranslateMessage(&m);
            DispatchMessageW(&m);
            if (done && done()) return true;
            if (timeUp()) return false;
        }
        // A message wakes the wait; done() may turn on something else (another process), so
        // it is looked at every few milliseconds.
        const DWORD left = ms < 0 ? INFINITE : static_cast<DWORD>(std::max(0, static_cast<int>(end - GetTickCount())));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, done ? std::min<DWORD>(left, 5) : left, QS_ALLINPUT);
    }
}

}  // namespace plx

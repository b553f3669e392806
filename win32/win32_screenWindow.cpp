#include "win32/win32_screenWindow.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "sim/workers.h"

namespace plx {
namespace {
const wchar_t kClassName[] = L"PLXScreen";
constexpr UINT_PTR kTimer1 = 1, kTimer2 = 2;
constexpr UINT kTickDone = WM_APP + 1;  // posted by the tick's thread when a tick is over

// Buttons held during a move, as the sum of their button values.
int heldButtons(WPARAM wp) {
    int b = 0;
    if (wp & MK_LBUTTON) b |= kLeftButton;
    if (wp & MK_RBUTTON) b |= kRightButton;
    if (wp & MK_MBUTTON) b |= kMiddleButton;
    if (wp & MK_XBUTTON1) b |= kXButton1;
    if (wp & MK_XBUTTON2) b |= kXButton2;
    return b;
}

int xButton(WPARAM wp) { return GET_XBUTTON_WPARAM(wp) == XBUTTON1 ? kXButton1 : kXButton2; }

int shiftState(WPARAM wp) {
    int s = 0;
    if (wp & MK_SHIFT) s |= 1;
    if (wp & MK_CONTROL) s |= 2;
    return s;
}

uint64_t clockReading() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<uint64_t>(t.QuadPart);
}

// GUID_CONSOLE_DISPLAY_STATE: its setting is 0 off, 1 on, 2 dimmed.
const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// How often a preview looks whether its window and its host still exist.
constexpr UINT kWatchMs = 500;

// A thread timer's procedure gets only the timer's id: which window it watches for.
std::unordered_map<UINT_PTR, ScreenWindow*>& watchedWindows() {
    static thread_local std::unordered_map<UINT_PTR, ScreenWindow*> windows;
    return windows;
}
}  // namespace

TimerResolution TimerResolution::system() {
    return {[] { timeBeginPeriod(1); }, [] { timeEndPeriod(1); }};
}

ScreenWindow::ScreenWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> endProgram,
                           TimerResolution timerResolution)
    : instance_(instance), settings_(settings), endProgram_(std::move(endProgram)),
      timerResolution_(std::move(timerResolution)) {}

ScreenWindow::~ScreenWindow() {
    background_.reset();  // a running tick still draws into the bitmap
    if (surface_) surface_->detachPixels();  // the bitmap goes first
    stopWatch();
    holdTimerResolution(false);
    if (powerNotify_) UnregisterPowerSettingNotification(powerNotify_);
    destroyObjectWindow(hwnd_);
    if (memDC_) {
        SelectObject(memDC_, oldBitmap_);
        DeleteDC(memDC_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

void ScreenWindow::load() {
    if (hwnd_) return;
    twipsPerPixel_ = screenTwipsPerPixel();
    // An own DC: one GetDC for the window's life instead of one per tick.
    registerWindowClass(instance_, kClassName, objectWindowProc<ScreenWindow>, CS_DBLCLKS | CS_OWNDC, nullptr);
    const int w = twipsToPixels(kDesignWidthTwips, twipsPerPixel_);
    const int h = twipsToPixels(kDesignHeightTwips, twipsPerPixel_);
    surface_ = std::make_unique<RasterSurface>(w, h, twipsPerPixel_, kDesignBackColor);
    form_ = std::make_unique<FrmScreen>(*surface_, *this, settings_, clockReading);
    form_->useThreads(Workers::cores());
    background_ = std::make_unique<BackgroundTick>([this] { PostMessageW(hwnd_, kTickDone, 0, 0); });
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"PLX", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                            instance_, this);
    if (hwnd_) windowDC_ = GetDC(hwnd_);
    // The frame timer runs from load; its first tick is dispatched only after the caller,
    // which always starts the field in the same handler, has returned.
    SetTimer(hwnd_, kTimer1, 10, nullptr);
    // Nothing needs drawing while the display is off.
    powerNotify_ = RegisterPowerSettingNotification(hwnd_, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void ScreenWindow::show() {
    load();
    ShowWindow(hwnd_, SW_SHOW);
    flush();
}

void ScreenWindow::maximize(bool topmost) {
    load();
    fullScreen_ = true;
    // The virtual screen spans every monitor; a monitor left of or above the primary one
    // gives it a negative origin.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_TOP, x, y, w, h, SWP_SHOWWINDOW);
}

std::vector<FieldRect> ScreenWindow::monitorRects() const {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    POINT origin = {0, 0};
    ClientToScreen(hwnd_, &origin);
    std::vector<FieldRect> rects;
    for (const RECT& m : monitors) {
        auto tw = [&](LONG px, LONG from) { return static_cast<float>((px - from) * twipsPerPixel_); };
        rects.push_back({tw(m.left, origin.x), tw(m.top, origin.y), tw(m.right, origin.x), tw(m.bottom, origin.y)});
    }
    return rects;
}

void ScreenWindow::followDisplay() {
    // A new resolution or another monitor layout: the window takes the new virtual screen and
    // the surface its size (WM_SIZE); the frame stays as start laid it, as the preview's does
    // when its host is resized, so more or less of the field shows.
    if (!fullScreen_ || !hwnd_) return;
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenWindow::holdTimerResolution(bool hold) {
    if (hold == resolutionHeld_) return;
    resolutionHeld_ = hold;
    auto& call = hold ? timerResolution_.raise : timerResolution_.release;
    if (call) call();
}

void ScreenWindow::setVisible(bool visible) {
    load();
    // start() runs on the tick's thread: the window's own thread shows it.
    if (GetWindowThreadProcessId(hwnd_, nullptr) != GetCurrentThreadId())
        ShowWindowAsync(hwnd_, visible ? SW_SHOW : SW_HIDE);
    else
        ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool ScreenWindow::visible() const {
    // The window's own visibility, whatever its parent's.
    return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE);
}

void ScreenWindow::setTimer2Enabled(bool enabled) {
    if (enabled == timer2_) return;  // enabling a running timer does not restart its interval
    timer2_ = enabled;
    if (enabled)
        SetTimer(hwnd_, kTimer2, 50, nullptr);
    else
        KillTimer(hwnd_, kTimer2);
}

void ScreenWindow::start() {
    load();
    if (tickRunning()) {
        background_->whenIdle(BackgroundTick::Kind::Once, [this] { start(); });
        return;
    }
    holdTimerResolution(true);
    // A window over the virtual screen keeps its balls where a monitor shows them; the layout
    // is read anew at every start (here, on the window's thread).
    std::vector<FieldRect> monitors = fullScreen_ ? monitorRects() : std::vector<FieldRect>{};
    // Placing a large field takes seconds (the store is read once per ball): it runs on the
    // tick's thread while this one takes messages, so that a double-click ends the program
    // meanwhile and other input waits for the field, as it waits for a long tick.
    background_->start([this, monitors = std::move(monitors)] { form_->start(monitors); });
    while (tickRunning()) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            continue;
        }
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that runs outside this one
            background_->finish();
            flush();
            background_->runDeferred();
            break;
        }
        // The done message of the start lands here too, and runs what waited.
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    flush();
}

void ScreenWindow::setHeight(int twips) {
    load();
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, twipsToPixels(twips, twipsPerPixel_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenWindow::setWidth(int twips) {
    load();
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, twipsToPixels(twips, twipsPerPixel_), r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenWindow::setParent(int32_t hostHandle) {
    load();
    // Window handles are 32-bit values, sign-extended in a 64-bit process.
    HWND host = reinterpret_cast<HWND>(static_cast<intptr_t>(hostHandle));
    if (IsWindow(host)) {
        // A window that lives inside another one must be a child, not a popup.
        LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
    }
    SetParent(hwnd_, host);
    if (IsWindow(host) && !watchTimer_) {
        // A host whose process dies takes our window with it but sends no WM_DESTROY, and the
        // window's own timers die with it: a thread timer keeps looking.
        host_ = host;
        watchTimer_ = SetTimer(nullptr, 0, kWatchMs, watchProc);
        if (watchTimer_) watchedWindows()[watchTimer_] = this;
    }
}

bool ScreenWindow::fitToHost(int32_t hostHandle) {
    load();
    HWND host = reinterpret_cast<HWND>(static_cast<intptr_t>(hostHandle));
    RECT r;
    if (!IsWindow(host) || !GetClientRect(host, &r)) return false;
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool ScreenWindow::namesWindow(int32_t hostHandle) const {
    return IsWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(hostHandle))) != FALSE;
}

void CALLBACK ScreenWindow::watchProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto& windows = watchedWindows();
    auto it = windows.find(id);
    if (it != windows.end()) it->second->watchHost();
}

void ScreenWindow::watchHost() {
    if (!IsWindow(hwnd_) || !IsWindow(host_)) {
        stopWatch();
        holdTimerResolution(false);
        endProgram_();
        return;
    }
    // Follow the host's size; the frame stays as start laid it, only more or less of it shows.
    RECT host, own;
    if (GetClientRect(host_, &host) && GetClientRect(hwnd_, &own) &&
        (host.right != own.right || host.bottom != own.bottom))
        SetWindowPos(hwnd_, nullptr, 0, 0, host.right, host.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenWindow::stopWatch() {
    if (!watchTimer_) return;
    KillTimer(nullptr, watchTimer_);
    watchedWindows().erase(watchTimer_);
    watchTimer_ = 0;
}

void ScreenWindow::resizeBitmap(int width, int height) {
    if (width == bitmapWidth_ && height == bitmapHeight_ && bitmap_) return;
    if (!memDC_) memDC_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = std::max(width, 1);
    bi.bmiHeader.biHeight = -std::max(height, 1);  // top-down rows, as the surface keeps them
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return;
    // The surface draws straight into the bitmap's pixels: it leaves the old one before it goes.
    if (surface_) surface_->detachPixels();
    HGDIOBJ old = SelectObject(memDC_, bmp);
    if (bitmap_)
        DeleteObject(bitmap_);
    else
        oldBitmap_ = static_cast<HBITMAP>(old);
    bitmap_ = bmp;
    bits_ = static_cast<uint32_t*>(bits);
    bitmapWidth_ = width;
    bitmapHeight_ = height;
}

void ScreenWindow::whenIdle(BackgroundTick::Kind kind, std::function<void()> step) {
    if (background_)
        background_->whenIdle(kind, std::move(step));
    else
        step();
}

void ScreenWindow::timedTick(bool draw) {
    const uint64_t t0 = clockReading();
    form_->frameTick(draw);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    lastTickMs_ = static_cast<double>(clockReading() - t0) * 1000.0 / static_cast<double>(f.QuadPart);
}

void ScreenWindow::tick() {
    if (tickRunning()) {
        background_->finish();
        flush();
        background_->runDeferred();
    }
    timedTick(!displayOff_);
    flush();
}

void ScreenWindow::timerTick() {
    if (tickRunning()) return;  // the next timer message starts the next one
    const bool draw = !displayOff_;
    const bool large = lastIndex(form_->balls) >= FrmScreen::kThreadedFromBalls || lastTickMs_ > kLongTickMs;
    // A hidden window ends the program in the tick: on this thread, like every other end.
    if (!large || !visible()) {
        tick();
        return;
    }
    background_->start([this, draw] { timedTick(draw); });
}

void ScreenWindow::flush(bool whole) {
    if (!hwnd_ || !surface_) return;
    if (tickRunning()) {
        // The tick draws into the bitmap now: copy all of it once the tick is over.
        background_->whenIdle(BackgroundTick::Kind::Flush, [this] { flush(true); });
        return;
    }
    const int w = surface_->width(), h = surface_->height();
    surface_->takeDirtyRects(dirty_);
    // A new or resized surface draws into pixels of its own until it gets the window's bitmap.
    if (w != bitmapWidth_ || h != bitmapHeight_ || !bitmap_ || surface_->pixels() != bits_) {
        resizeBitmap(w, h);
        if (bits_ && w == bitmapWidth_ && h == bitmapHeight_) surface_->attachPixels(bits_, w);
        whole = true;
    }
    if (whole) dirty_.assign(1, PixelRect{0, 0, w, h});
    if (dirty_.empty() || !bits_ || surface_->pixels() != bits_ || !windowDC_) return;
    // Only the boxes that changed travel to the window; each ball's erase and draw share one.
    for (const PixelRect& d : dirty_)
        BitBlt(windowDC_, d.left, d.top, d.right - d.left, d.bottom - d.top, memDC_, d.left, d.top, SRCCOPY);
    // The next tick writes the bitmap's pixels directly: GDI must be done reading them.
    GdiFlush();
}

LRESULT ScreenWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    // The pointer's position in the world frame, read when the handler runs.
    auto pos = [this](LPARAM at, float& x, float& y) {
        x = surface_->worldX(GET_X_LPARAM(at));
        y = surface_->worldY(GET_Y_LPARAM(at));
    };
    switch (msg) {
    case WM_SIZE: {
        const int w = LOWORD(lp), h = HIWORD(lp);
        whenIdle(BackgroundTick::Kind::Once, [this, w, h] {
            if (surface_) surface_->resize(w, h);
            flush();
        });
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        flush();  // while a tick runs: the whole bitmap, once it is over
        if (memDC_ && !tickRunning()) {
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memDC_, r.left, r.top, SRCCOPY);
        }
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case kTickDone:
        // A message of an earlier tick may come while the next one runs: nothing to do then.
        if (background_ && background_->tryFinish()) {
            flush();
            background_->runDeferred();
        }
        return 0;
    case WM_TIMER:
        if (wp == kTimer1) {
            timerTick();
        } else if (wp == kTimer2) {
            // A release that stopped the pulse may be waiting before it: then there is no pulse.
            whenIdle(BackgroundTick::Kind::Pulse, [this] {
                if (!timer2_) return;
                form_->pulseTick();
                flush();
            });
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // Ends the program at once, also while a tick runs on its thread.
        form_->dblClick();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:  // the second press of a right double click is still a press
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: {
        const int button = msg == WM_LBUTTONDOWN ? kLeftButton
                           : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) ? kRightButton
                           : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK) ? kMiddleButton
                           : xButton(wp);
        // Keep the mouse while a button is held, so that a release outside still arrives.
        SetCapture(hwnd_);
        whenIdle(BackgroundTick::Kind::Once, [this, pos, button, wp, lp] {
            float x, y;
            pos(lp, x, y);
            form_->mouseDown(button, shiftState(wp), x, y);
            flush();
        });
        return msg == WM_XBUTTONDOWN || msg == WM_XBUTTONDBLCLK ? TRUE : 0;
    }
    case WM_MOUSEMOVE:
        whenIdle(BackgroundTick::Kind::Move, [this, pos, wp, lp] {
            float x, y;
            pos(lp, x, y);
            form_->mouseMove(heldButtons(wp), shiftState(wp), x, y);
            flush();
        });
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP: {
        const int button = msg == WM_LBUTTONUP ? kLeftButton
                           : msg == WM_RBUTTONUP ? kRightButton
                           : msg == WM_MBUTTONUP ? kMiddleButton
                           : xButton(wp);
        if (heldButtons(wp) == 0) ReleaseCapture();
        whenIdle(BackgroundTick::Kind::Once, [this, pos, button, wp, lp] {
            float x, y;
            pos(lp, x, y);
            form_->mouseUp(button, shiftState(wp), x, y);
            flush();
        });
        return msg == WM_XBUTTONUP ? TRUE : 0;
    }
    case WM_DISPLAYCHANGE:
        followDisplay();
        return 0;
    case WM_POWERBROADCAST:
        if (wp == PBT_POWERSETTINGCHANGE) {
            const auto* ps = reinterpret_cast<const POWERBROADCAST_SETTING*>(lp);
            if (ps && IsEqualGUID(ps->PowerSetting, kConsoleDisplayState) && ps->DataLength >= sizeof(DWORD)) {
                DWORD state;
                std::memcpy(&state, ps->Data, sizeof state);
                // Off: the field ticks on unseen; on or dimmed: it is drawn again where it is.
                displayOff_ = state == 0;
            }
        }
        return TRUE;
    case WM_DESTROY:
        // The host destroys a preview window (or its parent) to stop it: end with it.
        stopWatch();
        holdTimerResolution(false);
        windowDC_ = nullptr;
        endProgram_();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace plx

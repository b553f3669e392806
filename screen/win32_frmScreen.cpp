#include "screen/win32_frmScreen.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "sim/workers.h"

namespace plx {
namespace {
const wchar_t kClassName[] = L"PLXScreen";
constexpr UINT_PTR kTimer1 = 1, kTimer2 = 2;
constexpr int kDesignWidthTwips = 2295, kDesignHeightTwips = 1680;
constexpr int32_t kDesignBackColor = 16744576;

// Buttons held during a move, as the sum of the button values (left 1, right 2, middle 4).
int heldButtons(WPARAM wp) {
    int b = 0;
    if (wp & MK_LBUTTON) b |= 1;
    if (wp & MK_RBUTTON) b |= 2;
    if (wp & MK_MBUTTON) b |= 4;
    if (wp & MK_XBUTTON1) b |= 8;
    if (wp & MK_XBUTTON2) b |= 16;
    return b;
}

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

int toPixels(int twips, double tpp) { return static_cast<int>(twips / tpp + 0.5); }

// Fields from this many balls draw in bands, and find their touching pairs, on all cores;
// smaller ones gain nothing from threads.
constexpr int kBandedFromBalls = 1500;
constexpr int kThreadedCollisionsFrom = 1500;
}  // namespace

ScreenWindow::ScreenWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> endProgram)
    : instance_(instance), settings_(settings), endProgram_(std::move(endProgram)) {}

ScreenWindow::~ScreenWindow() {
    if (surface_) surface_->detachPixels();  // the bitmap goes first
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (memDC_) {
        SelectObject(memDC_, oldBitmap_);
        DeleteDC(memDC_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

void ScreenWindow::load() {
    if (hwnd_) return;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    twipsPerPixel_ = 1440.0 / (dpi > 0 ? dpi : 96);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance_, kClassName, &wc)) {
        wc.cbSize = sizeof wc;
        // An own DC: one GetDC for the window's life instead of one per tick.
        wc.style = CS_DBLCLKS | CS_OWNDC;
        wc.lpfnWndProc = wndProc;
        wc.hInstance = instance_;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    }
    const int w = toPixels(kDesignWidthTwips, twipsPerPixel_), h = toPixels(kDesignHeightTwips, twipsPerPixel_);
    surface_ = std::make_unique<RasterSurface>(w, h, twipsPerPixel_, kDesignBackColor);
    surface_->setBands(Workers::cores(), kBandedFromBalls);
    form_ = std::make_unique<FrmScreen>(*surface_, *this, settings_, clockReading);
    form_->collisionPass().setThreads(Workers::cores(), kThreadedCollisionsFrom);
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"PLX", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                            instance_, this);
    if (hwnd_) windowDC_ = GetDC(hwnd_);
    // The frame timer runs from load; its first tick is dispatched only after the caller,
    // which always starts the field in the same handler, has returned.
    SetTimer(hwnd_, kTimer1, 10, nullptr);
}

void ScreenWindow::show() {
    load();
    ShowWindow(hwnd_, SW_SHOW);
    flush();
}

void ScreenWindow::maximize() {
    load();
    HMONITOR mon = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(mon, &mi);
    const RECT& r = mi.rcMonitor;
    SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
}

void ScreenWindow::setVisible(bool visible) {
    load();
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
    form_->start();
    flush();
}

void ScreenWindow::setHeight(int twips) {
    load();
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, toPixels(twips, twipsPerPixel_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenWindow::setWidth(int twips) {
    load();
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, toPixels(twips, twipsPerPixel_), r.bottom - r.top,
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

void ScreenWindow::tick() {
    form_->frameTick();
    flush();
}

void ScreenWindow::flush(bool whole) {
    if (!hwnd_ || !surface_) return;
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

LRESULT CALLBACK ScreenWindow::wndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<ScreenWindow*>(cs->lpCreateParams)->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<ScreenWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->handle(msg, wp, lp);
}

LRESULT ScreenWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    auto pos = [&](float& x, float& y) {
        x = surface_->worldX(GET_X_LPARAM(lp));
        y = surface_->worldY(GET_Y_LPARAM(lp));
    };
    float x, y;
    switch (msg) {
    case WM_SIZE:
        if (surface_) surface_->resize(LOWORD(lp), HIWORD(lp));
        flush();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        flush();
        if (memDC_) {
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memDC_, r.left, r.top, SRCCOPY);
        }
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wp == kTimer1) {
            tick();
        } else if (wp == kTimer2) {
            form_->pulseTick();
            flush();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        form_->dblClick();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:  // the second press of a right double click is still a press
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: {
        const int button = msg == WM_LBUTTONDOWN ? 1
                           : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) ? 2
                           : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK) ? 4
                           : (GET_XBUTTON_WPARAM(wp) == XBUTTON1 ? 8 : 16);
        // Keep the mouse while a button is held, so that a release outside still arrives.
        SetCapture(hwnd_);
        pos(x, y);
        form_->mouseDown(button, shiftState(wp), x, y);
        flush();
        return msg == WM_XBUTTONDOWN || msg == WM_XBUTTONDBLCLK ? TRUE : 0;
    }
    case WM_MOUSEMOVE:
        pos(x, y);
        form_->mouseMove(heldButtons(wp), shiftState(wp), x, y);
        flush();
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP: {
        const int button = msg == WM_LBUTTONUP ? 1
                           : msg == WM_RBUTTONUP ? 2
                           : msg == WM_MBUTTONUP ? 4
                           : (GET_XBUTTON_WPARAM(wp) == XBUTTON1 ? 8 : 16);
        if (heldButtons(wp) == 0) ReleaseCapture();
        pos(x, y);
        form_->mouseUp(button, shiftState(wp), x, y);
        flush();
        return msg == WM_XBUTTONUP ? TRUE : 0;
    }
    case WM_DESTROY:
        // The host destroys a preview window (or its parent) to stop it: end with it.
        windowDC_ = nullptr;
        endProgram_();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace plx

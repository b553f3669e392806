#pragma once
// The screen window on Win32: a borderless, task-bar-less popup whose client area shows the
// raster surface. It turns window messages into calls on FrmScreen.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "screen/backgroundTick.h"
#include "screen/frmScreen.h"
#include "screen/previewWindow.h"
#include "screen/raster.h"
#include "win32/win32_window.h"

namespace plx {

// The system timer resolution a running field asks for: Windows rounds timers to its clock
// tick (about 15.6 ms) unless asked for 1 ms, and the frame timer needs its 10 ms. Held only
// while a field runs, since it speeds up the whole machine's timer. Tests count the calls.
struct TimerResolution {
    std::function<void()> raise;
    std::function<void()> release;
    static TimerResolution system();  // timeBeginPeriod(1) / timeEndPeriod(1)
};

class ScreenWindow : public ScreenHost, public PreviewWindow {
public:
    ScreenWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> endProgram,
                 TimerResolution timerResolution = TimerResolution::system());
    ~ScreenWindow() override;

    void show();  // loads if needed and shows, not modal
    // Covers the whole virtual screen (every monitor). Topmost for the screen saver's "/s";
    // the field that the options dialog starts is an ordinary window the dialog can come back
    // in front of.
    void maximize(bool topmost = true);
    // After a display change (WM_DISPLAYCHANGE) a full-screen window covers the new virtual
    // screen; a preview is left to its host.
    void followDisplay();
    HWND hwnd() const { return hwnd_; }
    FrmScreen& form() { return *form_; }
    RasterSurface& surface() { return *surface_; }
    double twipsPerPixel() const { return twipsPerPixel_; }

    // One frame tick and the copy of what it changed to the window, on this thread (after a
    // tick that runs on the tick's thread is over).
    void tick();
    // Timer1: a tick of a large field, or one whose last tick took long, runs on a thread of its
    // own, so that a double-click ends the program at once however long the tick takes; the
    // other input waits until it is over (as it would in the queue). Small fields tick here.
    void timerTick();
    bool tickRunning() const { return background_ && background_->busy(); }
    // A tick longer than this goes to the tick's thread next time.
    static constexpr double kLongTickMs = 20;
    // Copies what changed on the surface to the window (everything when whole is true).
    void flush(bool whole = false);

    // ScreenHost
    void setVisible(bool visible) override;
    bool visible() const override;
    void setTimer2Enabled(bool enabled) override;
    void endProgram() override { endProgram_(); }

    // PreviewWindow
    void start() override;
    void setHeight(int twips) override;
    void setWidth(int twips) override;
    void setParent(int32_t hostHandle) override;
    bool fitToHost(int32_t hostHandle) override;
    bool namesWindow(int32_t hostHandle) const override;

    bool timerResolutionHeld() const { return resolutionHeld_; }
    // The monitors in the surface's units from the window's top-left corner.
    std::vector<FieldRect> monitorRects() const;
    bool displayOff() const { return displayOff_; }

private:
    void holdTimerResolution(bool hold);
    void watchHost();
    void stopWatch();
    static void CALLBACK watchProc(HWND, UINT, UINT_PTR id, DWORD);
    void load();
    void resizeBitmap(int width, int height);
    void whenIdle(BackgroundTick::Kind kind, std::function<void()> step);
    void timedTick(bool draw);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    friend LRESULT CALLBACK objectWindowProc<ScreenWindow>(HWND, UINT, WPARAM, LPARAM);

    HINSTANCE instance_;
    SettingsStore& settings_;
    std::function<void()> endProgram_;
    double twipsPerPixel_ = 15.0;
    HWND hwnd_ = nullptr;
    HDC memDC_ = nullptr;
    HDC windowDC_ = nullptr;  // the window's own DC (CS_OWNDC), kept for its whole life
    HBITMAP bitmap_ = nullptr, oldBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;
    bool timer2_ = false;
    bool fullScreen_ = false;  // maximize() placed it over the virtual screen
    TimerResolution timerResolution_;
    bool resolutionHeld_ = false;
    HWND host_ = nullptr;        // the preview's host window, watched while it runs
    UINT_PTR watchTimer_ = 0;    // a thread timer: it outlives a window destroyed behind our back
    HPOWERNOTIFY powerNotify_ = nullptr;
    bool displayOff_ = false;
    std::vector<PixelRect> dirty_;
    double lastTickMs_ = 0;
    std::unique_ptr<RasterSurface> surface_;
    std::unique_ptr<FrmScreen> form_;
    std::unique_ptr<BackgroundTick> background_;
};

}  // namespace plx

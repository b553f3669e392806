#pragma once
// The screen window on Win32: a borderless, task-bar-less popup whose client area shows the
// raster surface. It turns window messages into calls on FrmScreen.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/mdlProsmotr.h"
#include "screen/frmScreen.h"
#include "screen/raster.h"

namespace plx {

class ScreenWindow : public ScreenHost, public PreviewWindow {
public:
    ScreenWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> endProgram);
    ~ScreenWindow() override;

    void show();      // loads if needed and shows, not modal
    void maximize();  // covers the whole screen, topmost
    HWND hwnd() const { return hwnd_; }
    FrmScreen& form() { return *form_; }
    RasterSurface& surface() { return *surface_; }
    double twipsPerPixel() const { return twipsPerPixel_; }

    // One frame tick and the copy of what it changed to the window, as Timer1 runs it.
    void tick();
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

private:
    void load();
    void resizeBitmap(int width, int height);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK wndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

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
    std::vector<PixelRect> dirty_;
    std::unique_ptr<RasterSurface> surface_;
    std::unique_ptr<FrmScreen> form_;
};

}  // namespace plx

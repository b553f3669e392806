#pragma once
// The screen window on X11: a window of the program's own (full screen, for play) or a window
// it is given (a screen-saver host's), showing the raster surface. It turns X events into calls
// on FrmScreen and runs the frame and pulse ticks on deadlines over the X connection.
#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "screen/backgroundTick.h"
#include "screen/deadline.h"
#include "screen/doubleClick.h"
#include "screen/frmScreen.h"
#include "screen/raster.h"

namespace plx {

class X11Screen : public ScreenHost {
public:
    // target 0: a window of its own.
    X11Screen(Display* display, Window target, SettingsStore& settings, double twipsPerPixel);
    ~X11Screen() override;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // Creates or looks at the window; false with a reason when it cannot be used.
    bool open(std::string& error);
    // Starts the field and runs until it ends; with ticks >= 0, for that many frame ticks.
    // Returns the exit status.
    int run(long long ticks);

    Window window() const { return window_; }
    bool gestures() const { return gestures_; }

    // ScreenHost
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void setTimer2Enabled(bool enabled) override;
    void endProgram() override { ended_ = true; }

private:
    void createOwnWindow();
    void spanMonitors();
    // The monitors' rectangles in world units from the window's top-left corner (empty when
    // the server reports no Xinerama screens).
    std::vector<FieldRect> monitorRects() const;
    void makeImage();
    void dropImage();
    void resize(int width, int height);
    void flush(bool whole = false);
    void putBox(const PixelRect& box);
    unsigned long convert(uint32_t rgb);
    // fresh: the event comes from the queue now (its moves may be merged with queued ones, a
    // press is judged by the double-click rule); false when it waited for a long tick.
    void handle(XEvent& e, bool fresh = true);
    // While a tick runs on its thread: ends at once, or keeps the event for after the tick.
    void handleDuringTick(XEvent& e);
    void startTick();
    void timedTick();
    void tickOver();
    bool tickRunning() const { return background_ && background_->busy(); }

    Display* display_;
    Window target_;
    SettingsStore& settings_;
    double twipsPerPixel_;
    Window window_ = 0;
    bool own_ = false;
    bool gestures_ = false;
    bool visible_ = false;
    std::atomic<bool> ended_{false};  // also set by a tick on its thread
    // Large or slow fields tick on a thread of their own, so that a double-click (or the end
    // of the window) is seen at once; wakeFd_ tells the loop that a tick is over.
    std::unique_ptr<BackgroundTick> background_;
    int wakeFd_ = -1;
    uint64_t lastTickNs_ = 0;
    std::vector<XEvent> waiting_;  // events that wait for the running tick, in order
    bool timer2_ = false;
    bool timer2Started_ = false;
    Atom deleteWindow_ = 0;
    GC gc_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = 0;
    int width_ = 0, height_ = 0;
    // Direct: the image lies over the surface's own pixels. Otherwise pixels are converted
    // box by box into an image of the window's format.
    bool direct_ = false;
    bool trueColor_ = false;
    unsigned long masks_[3] = {0, 0, 0};
    std::unordered_map<uint32_t, unsigned long> allocated_;  // colours of a colour-mapped visual
    XImage* image_ = nullptr;
    int held_ = 0;  // buttons held, as their sum
    DoubleClickRule doubleClick_;
    std::vector<PixelRect> dirty_;
    std::unique_ptr<RasterSurface> surface_;
    std::unique_ptr<FrmScreen> form_;
};

}  // namespace plx

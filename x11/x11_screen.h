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

#include "screen/deadline.h"
#include "screen/frmScreen.h"
#include "screen/raster.h"
#include "screen/tickQueue.h"
#include "x11/x11_display.h"
#include "x11/x11_fps.h"

namespace plx {

class X11ShmImage;

class X11Screen : public ScreenHost, private QueueShell {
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

    // Draws the frame rate in a corner (--fps).
    void showFrameRate(bool on) { showFps_ = on; }

    Window window() const { return window_; }
    bool gestures() const { return gestures_; }

    // ScreenHost
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void setTimer2Enabled(bool enabled) override;
    void endProgram() override { ended_ = true; }

private:
    // The own window over every monitor: made full screen by the window manager where it can
    // span them all, else placed over their union past the window manager.
    void createOwnWindow();
    void setFullscreenHints(const std::vector<X11Rect>& monitors);
    void sendFullscreenMonitors(const std::vector<X11Rect>& monitors);
    void grabInput();
    // Waits for the window to be mapped, then (up to a short limit) for the rectangle it is
    // given, so that the field is laid once at the size the window keeps.
    void awaitPlace(const X11Rect& want);
    // Keys end the own window; a hack's keys are the daemon's.
    void onKey(XKeyEvent& k);
    // Mapping and visibility of the own window: nothing ticks or draws while nothing shows.
    void onShowing(const XEvent& e);
    bool shown() const { return !own_ || (mapped_ && !obscured_); }
    // The monitors' rectangles in world units from the window's top-left corner (empty when
    // the server reports no Xinerama screens).
    std::vector<FieldRect> monitorRects() const;
    void startFrameRate();
    void makeImage();
    void dropImage();
    void flush(bool whole = false);
    void putBox(const PixelRect& box);
    // The copy to the window (x11/x11_screenCopy.cpp). makeShmImage: the surface draws into an
    // image shared with the server, when the server offers one. copyBoxes sends a frame's boxes
    // (with shared memory: through a clip of them) and waits until the server has read them, so
    // that nothing draws into those pixels while it reads.
    bool makeShmImage();
    void copyBoxes(const std::vector<PixelRect>& boxes);
    unsigned long convert(uint32_t rgb);
    // Ends at once, or keeps what the event asks of the field in the queue.
    void handle(XEvent& e);
    void tickOver();
    bool tickRunning() const { return queue_ && queue_->busy(); }

    // QueueShell
    void copy(bool whole) override { flush(whole); }
    void resize(int width, int height) override;
    bool pulsing() const override { return timer2_; }
    bool ended() const override { return ended_; }

    Display* display_;
    Window target_;
    SettingsStore& settings_;
    double twipsPerPixel_;
    Window window_ = 0;
    bool own_ = false;
    bool gestures_ = false;
    bool visible_ = false;
    bool managed_ = false;  // the own window is the window manager's (else override-redirect)
    long edges_[4] = {0, 0, 0, 0};  // the monitors at the union's top, bottom, left and right
    bool mapped_ = false, obscured_ = false;
    bool resumed_ = false;  // shown again: the ticks go on from now
    bool showFps_ = false;
    std::unique_ptr<X11FrameRate> fps_;
    std::atomic<bool> ended_{false};  // also set by a tick on its thread
    // Large or slow fields tick on a thread of their own, so that a double-click (or the end
    // of the window) is seen at once; wakeFd_ tells the loop that a tick is over.
    std::unique_ptr<TickQueue> queue_;
    int wakeFd_ = -1;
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
    std::unique_ptr<X11ShmImage> shm_;
    std::vector<XRectangle> clip_;  // a frame's boxes, for the copy through shared memory
    int held_ = 0;  // buttons held, as their sum
    std::vector<PixelRect> dirty_;
    std::unique_ptr<RasterSurface> surface_;
    std::unique_ptr<FrmScreen> form_;
};

}  // namespace plx

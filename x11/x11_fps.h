#pragma once
// The frame rate in the bottom-left corner, as xscreensaver's hacks draw it with -fps: white
// text on a black box, "FPS: 100.0" over "Load: 3.2%", renewed once a second. It is drawn on
// the window over the surface's pixels (never into the surface, whose rings are erased by
// drawing them again), and again whenever boxes copied from the surface touch it.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/raster.h"
#include "x11/x11_display.h"

namespace plx {

class X11FrameRate {
public:
    // area: the part of the window whose bottom-left corner takes the text, in window pixels.
    X11FrameRate(Display* display, Window window, unsigned long white, unsigned long black, X11Rect area);
    ~X11FrameRate();
    X11FrameRate(const X11FrameRate&) = delete;
    X11FrameRate& operator=(const X11FrameRate&) = delete;

    void setArea(X11Rect area) { area_ = area; }
    // A frame ticked at nowNs.
    void frame(uint64_t nowNs);
    // Time the program waited with nothing to do (the load is the rest).
    void slept(uint64_t ns) { slept_ += ns; }
    // After the boxes were copied to the window: draws the text where they touched it, or
    // where it changed.
    void drawOver(const std::vector<PixelRect>& boxes);
    const std::string& text() const { return text_; }

private:
    PixelRect box() const;
    void draw();

    Display* display_;
    Window window_;
    GC gc_;
    XFontStruct* font_ = nullptr;
    bool ownFont_ = false;
    unsigned long white_, black_;
    X11Rect area_;
    std::string text_ = "FPS: ...\nLoad: ...";
    bool changed_ = true;
    uint64_t since_ = 0;
    long frames_ = 0;
    uint64_t slept_ = 0;
};

}  // namespace plx

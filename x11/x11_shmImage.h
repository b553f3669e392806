#pragma once
// An image in memory shared with a local X server (MIT-SHM): the raster surface draws straight
// into it, and a copy to the window is one small request whatever the box's size, with no
// pixels through the connection. The server reads the pixels after the request: nothing may
// draw into them again until settle() has seen it done.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>

#include "screen/raster.h"

namespace plx {

class X11ShmImage {
public:
    // Null (and nothing left behind) when the server lacks the extension, is reached other than
    // through a local socket, or the segment cannot be made or attached. The visual must take
    // 32-bit pixels in the surface's layout.
    static std::unique_ptr<X11ShmImage> create(Display* display, Visual* visual, int depth, int width, int height);
    ~X11ShmImage();
    X11ShmImage(const X11ShmImage&) = delete;
    X11ShmImage& operator=(const X11ShmImage&) = delete;

    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(image_->data); }
    int stride() const { return image_->bytes_per_line / 4; }  // in pixels

    // Copies a box to the drawable; `last` asks for the event that tells when the server has
    // read this box and every one before it.
    void put(Drawable to, GC gc, const PixelRect& box, bool last);
    // True (and counted) when the event is the end of one of this image's copies.
    bool takeCompletion(const XEvent& e);
    // Waits until the server has read every copy sent so far.
    void settle();
    bool busy() const { return pending_ > 0; }

    // Whether the connection runs over a local socket (a remote server cannot see the segment).
    static bool localConnection(Display* display);

private:
    X11ShmImage(Display* display) : display_(display) {}

    Display* display_;
    XShmSegmentInfo info_ = {};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int completionType_ = 0;
    int pending_ = 0;
};

}  // namespace plx

// The copy of a frame's changed boxes to the window. Through an image shared with the server
// where it offers one: the boxes become the GC's clip rectangles and one request copies their
// bounds, the pixels read in place (measured: half the CPU of one request a box, a sixth of
// XPutImage's; docs/performance.md). Else XPutImage a box.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "x11/x11_screen.h"
#include "x11/x11_shmImage.h"

namespace plx {

bool X11Screen::makeShmImage() {
    // PLX_X11_SHM=0 keeps the plain copy (to compare the two, or where a server's MIT-SHM misbehaves).
    if (const char* v = std::getenv("PLX_X11_SHM"); v && std::strcmp(v, "0") == 0) return false;
    shm_ = X11ShmImage::create(display_, visual_, depth_, surface_->width(), surface_->height());
    if (!shm_) return false;
    surface_->attachPixels(shm_->pixels(), shm_->stride());
    return true;
}

void X11Screen::copyBoxes(const std::vector<PixelRect>& boxes) {
    if (!shm_) {
        for (const PixelRect& d : boxes) putBox(d);
        return;
    }
    const int w = surface_->width(), h = surface_->height();
    clip_.clear();
    PixelRect bounds;
    bool overlap = false;
    for (const PixelRect& d : boxes) {
        const PixelRect c = {std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, w), std::min(d.bottom, h)};
        if (c.empty()) continue;
        // Clip rectangles must not overlap. A surface's few boxes may (its tile boxes never do):
        // those go one request each.
        if (boxes.size() <= 64)
            for (const XRectangle& r : clip_)
                overlap = overlap || (c.left < r.x + r.width && r.x < c.right && c.top < r.y + r.height && r.y < c.bottom);
        if (clip_.empty())
            bounds = c;
        else
            bounds.unite(c);
        clip_.push_back({static_cast<short>(c.left), static_cast<short>(c.top), static_cast<unsigned short>(c.right - c.left),
                         static_cast<unsigned short>(c.bottom - c.top)});
    }
    if (clip_.empty()) return;
    if (clip_.size() == 1 || overlap) {
        for (size_t k = 0; k < clip_.size(); ++k) {
            const XRectangle& r = clip_[k];
            shm_->put(window_, gc_, PixelRect{r.x, r.y, r.x + r.width, r.y + r.height}, k + 1 == clip_.size());
        }
    } else {
        XSetClipRectangles(display_, gc_, 0, 0, clip_.data(), static_cast<int>(clip_.size()), Unsorted);
        shm_->put(window_, gc_, bounds, true);
        XSetClipMask(display_, gc_, None);
    }
    // Nothing draws into the image until the server has read it.
    shm_->settle();
}

}  // namespace plx

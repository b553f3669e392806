// The copy of a frame's changed boxes to the window: through an image shared with the server
// where it offers one (one small request a box, the pixels read in place), else XPutImage.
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
    const PixelRect all = {0, 0, surface_->width(), surface_->height()};
    const PixelRect* last = nullptr;
    for (const PixelRect& d : boxes)
        if (d.intersects(all)) last = &d;
    for (const PixelRect& d : boxes) {
        PixelRect c = {std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, all.right), std::min(d.bottom, all.bottom)};
        if (c.empty()) continue;
        shm_->put(window_, gc_, c, &d == last);
    }
    shm_->settle();
}

}  // namespace plx
